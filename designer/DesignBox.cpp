/*
 * Holds one design page: its items, page size, options, selection, in-place editor and undo list,
 * together with its JSON form. Most changes end in Redraw, which does nothing while an update
 * bracket is open; when the outermost Endupdate closes, it fits a dynamic page if that is pending,
 * then repaints once and records one undo step. The selection list, the recent-selection ids, the
 * zoom list and the editor refer to items held by the item list, so ItemRemoved has to drop an
 * item from them when it leaves. Saving gathers the whole state into one JSON object. Loading
 * fills a second, temporary box and hands its state and items over only after the document was
 * read without an exception.
 */
#include "designer/DesignBox.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "designer/DesignBoxUtils.h"
#include "platform/json/Json.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <exception>

namespace {
using Bracket = TDesignUpdateBracket;

} // namespace

TDesignBox::TDesignBox()
{
    fFont.SetName(QStringLiteral("Segoe UI"));
    fFont.SetSize(9);
    fFont.SetFitSize(9);
    FItems = std::make_unique<TDesignBoxItemList>(this, true);
    F_SelectedItems = std::make_unique<TDesignBoxSelectedItemList>(this);
    FUndoList = std::make_unique<TDesignUndoList>(this);
    FGridOptions = std::make_unique<TDesignBoxGridOptions>(this);
    FRulerOptions = std::make_unique<TDesignBoxRulerOptions>(this);
    fMouseInteraction = std::make_unique<TDesignBoxMouseInteractionOptions>();
    fGuides = std::make_unique<TDesignBoxGuides>(this);
    fAlignGuideOptions = std::make_unique<TDesignBoxAlignGuideOptions>();
    fWorkArea = std::make_unique<TDesignBoxWorkArea>(this);
    fSelectionStyle = std::make_unique<TDesignSelectionStyle>();
    // A change made directly on the style object reaches the items through this hook. Inside a
    // bracket it is skipped, and closing the bracket does not make up for it.
    fSelectionStyle->fInternalOnChange = [this](TDesignSelectionStyle*) {
        if (!isUpdating())
            ApplySelectionStyle();
    };
    fBackground = std::make_unique<TDesignBoxBackgroundOptions>(this);
    fDocProps = std::make_unique<TDesignDocumentProperties>();
    fDefaults = std::make_unique<TDesignBoxDefaults>();
    fPageOptions = std::make_unique<TDesignBoxPageOptions>();
    FCanvas = std::make_unique<TDesignBoxCanvas>(this);
}

TDesignBox::~TDesignBox()
{
    // Items first: their destructors may still look at the box's options.
    FItems.reset();
}

// The metrics are created on first use, so a box that never asks for them has none. From then on a
// change of printer repaints the page.
TDesignPrinterMetrics& TDesignBox::PrinterMetrics()
{
    if (!fPrinterMetrics) {
        fPrinterMetrics = std::make_unique<TDesignPrinterMetrics>();
        fPrinterMetrics->OnChangePrinter = [this](TDesignPrinterMetrics*) { Redraw(false); };
    }
    return *fPrinterMetrics;
}

// Removes the content but keeps page size, colours and option objects. The editor lets go of its
// item first, so that it does not point at one the list is about to drop.
void TDesignBox::Clear()
{
    ReleaseEditor();
    FItems->ClearItems();
    fGuides->Clear();
    F_SelectedItems->Empty();
    fCanvasState.BackgroundPicture = QImage();
    fLog.clear();
    Redraw(false);
}

// ---- update bracket ----

void TDesignBox::Endupdate(bool doRedraw)
{
    // A surplus call without an open bracket is ignored, so the count cannot go below zero.
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount > 0)
        return;
    // The postponed fit has to wait until the count is zero, or UpdateDynamicPageSize would just
    // postpone itself again. It comes before the repaint so that the new page size is what gets
    // painted.
    if (fDynamicPagePending)
        UpdateDynamicPageSize();
    if (doRedraw) {
        Redraw(false);
        DoChange();
    }
}

// Closes a bracket without repaint, undo snapshot or OnChange. A pending page fit still runs, so
// OnPageResize can fire from here.
void TDesignBox::EndUpdateNoRedraw()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0 && fDynamicPagePending)
        UpdateDynamicPageSize();
}

// The parameter has no effect: each call outside a bracket renders the whole page between the
// BeforeRedraw and AfterRedraw events. Inside a bracket neither event fires.
void TDesignBox::Redraw(bool)
{
    if (isUpdating())
        return;
    if (BeforeRedraw)
        BeforeRedraw(this);
    RenderPage();
    // Only drawings of a page with items are counted, so painting an empty page leaves the counter
    // alone.
    if (FItems->Count() > 0)
        ++fDrawCount;
    if (AfterRedraw)
        AfterRedraw(this);
}

// The list only decides whether to paint at all: one item or a hundred both cost one repaint of
// the full page, and an empty list costs none.
void TDesignBox::RedrawItems(const TDesignBoxItemArray& items, bool)
{
    if (!items.empty())
        Redraw(false);
}

void TDesignBox::RedrawFocus(bool aFullRedraw)
{
    TDesignBoxItemArray selected = getSelectedItemsArray();
    if (!selected.empty())
        RedrawItems(selected, !aFullRedraw);
}

// Inside a bracket this does nothing; the outermost Endupdate calls it once for all the changes
// made. The snapshot comes before OnChange, so a listener already finds the change in the undo
// list.
void TDesignBox::DoChange()
{
    if (isUpdating())
        return;
    FUndoList->AddSnapshot();
    if (OnChange)
        OnChange(this);
}

void TDesignBox::SaveSnapShot(bool)
{
    if (isUpdating())
        return;
    FUndoList->AddSnapshot();
}

// ---- page ----

void TDesignBox::SetPageWidthMM(int32_t v)
{
    if (v == FPageSizeMM.cx)
        return;
    FPageSizeMM.cx = v;
    // A recorded original size follows an explicit resize, because UpdateDynamicPageSize uses it
    // as the lower limit when shrinking. Zero means none is recorded and stays zero.
    if (fOrigPageSizeMM.cx > 0)
        fOrigPageSizeMM.cx = v;
    // OnResize fires even inside a bracket; only the repaint waits. Setting width and height in
    // one bracket can therefore raise it twice.
    if (OnResize)
        OnResize(this);
    Redraw(false);
}

void TDesignBox::SetPageHeightMM(int32_t v)
{
    if (v == FPageSizeMM.cy)
        return;
    FPageSizeMM.cy = v;
    if (fOrigPageSizeMM.cy > 0)
        fOrigPageSizeMM.cy = v;
    if (OnResize)
        OnResize(this);
    Redraw(false);
}

void TDesignBox::SetPageColor(TColor c)
{
    if (c != FPageColor) {
        FPageColor = c;
        Redraw(false);
    }
}

void TDesignBox::SetPageStyle(TBrushStyle s)
{
    if (s != fpageStyle) {
        fpageStyle = s;
        Redraw(false);
    }
}

void TDesignBox::SetPageBorder(TBorderStyle s)
{
    if (s != fPageBorder) {
        fPageBorder = s;
        Redraw(false);
    }
}

void TDesignBox::SetDevVersion(int32_t v)
{
    if (v != FDevVersion) {
        FDevVersion = v;
        Redraw(false);
    }
}

void TDesignBox::SetBackgroundColor(TColor c)
{
    if (c == FBackgroundColor)
        return;
    FBackgroundColor = c;
    if (!isUpdating())
        Redraw(false);
}

void TDesignBox::SetScalePercent(int32_t percent)
{
    // Clamping comes before the comparison, so asking for more than the maximum while already at
    // the maximum does not repaint.
    percent = std::clamp(percent, MinScalePercent, MaxScalePercent);
    if (percent == fScalePercent)
        return;
    fScalePercent = percent;
    Redraw(false);
}

void TDesignBox::FitPageToObjects()
{
    if (FItems->Count() == 0)
        return;
    // The bracket merges the repaints of the two setters below into one.
    Bracket b(*this);
    const TRect r = FItems->BoundsRect();
    const double z = ScaleFactor();
    // The item bounds are pixels at the current zoom. They become thousandths of a millimetre,
    // then millimetres, and the division by the scale factor takes the zoom out, so the page size
    // does not depend on how far the view is zoomed.
    SetPageWidthMM(RoundHalfUp(DesignPixelsToMu(r.Right) / 1000.0 / z));
    SetPageHeightMM(RoundHalfUp(DesignPixelsToMu(r.Bottom) / 1000.0 / z));
}

// Writes the page size fields directly, without OnResize, a repaint or a change to the recorded
// original size. A background without width or height leaves the page alone.
void TDesignBox::FitPageToBackground()
{
    const auto& bg = *fBackground;
    if (bg.WidthMM() == 0 || bg.HeightMM() == 0)
        return;
    if (bg.Position() == TDesignBoxBackgroundPosition::bgDesigned) {
        // The page must reach the far edge of the background, so its offset counts too. Fractions
        // are cut off: 100.5 mm wide at left 2.25 mm ends at 102.75 and gives a page of 102 mm.
        FPageSizeMM = {int32_t(std::trunc(bg.WidthMM() + bg.LeftMM())), int32_t(std::trunc(bg.HeightMM() + bg.TopMM()))};
        return;
    }
    // A stretched background takes its size from the page, so it cannot give the page one.
    if (bg.Position() == TDesignBoxBackgroundPosition::bgStretch
        || bg.Position() == TDesignBoxBackgroundPosition::bgStretchProp)
        return;
    const QImage& pic = fCanvasState.BackgroundPicture;
    if (pic.isNull())
        return;
    // For the other positions the picture's pixel size at screen resolution counts: 400 pixels at
    // 96 dpi are 105.8 mm, which gives 105.
    const int32_t dpi = ScreenPixelsPerInch();
    FPageSizeMM = {int32_t(std::trunc(DesignPixelsToMM(dpi, float(pic.width())))),
                   int32_t(std::trunc(DesignPixelsToMM(dpi, float(pic.height()))))};
}

// Grows the page to hold items that stick out and, with KeepOriginalSize, shrinks it again down to
// the recorded original. Example with an original width of 100: an item ending at 130.7 makes the
// page 130 wide; moved back to end at 80.2, it gives max(80, 100) = 100.
void TDesignBox::UpdateDynamicPageSize()
{
    const auto& po = *fPageOptions;
    if (!po.StretchWidth && !po.StretchHeight) {
        fDynamicPagePending = false;
        return;
    }
    // Inside a bracket the fit runs once when it closes, so a bulk change
    // costs one pass over the items instead of one per item.
    if (isUpdating()) {
        fDynamicPagePending = true;
        return;
    }
    fDynamicPagePending = false;
    const TRectF b = FItems->OffsetBoundsRectMM();
    const TSize before = FPageSizeMM;
    // The original has to be recorded before the growth below, or the enlarged page would become
    // the lower limit for shrinking.
    if (po.KeepOriginalSize && (fOrigPageSizeMM.cx == 0 || fOrigPageSizeMM.cy == 0))
        fOrigPageSizeMM = FPageSizeMM;
    if (po.StretchWidth && b.Right > FPageSizeMM.cx)
        FPageSizeMM.cx = int32_t(std::trunc(b.Right));
    if (po.StretchHeight && b.Bottom > FPageSizeMM.cy)
        FPageSizeMM.cy = int32_t(std::trunc(b.Bottom));
    // Shrinking happens only with KeepOriginalSize; without it a page that has grown keeps its
    // size. Growth cuts off the fraction, so an edge at 130.7 is not below the new width of 130
    // and the step just taken is not undone here.
    if (po.KeepOriginalSize && (fOrigPageSizeMM.cx > 0 || fOrigPageSizeMM.cy > 0)) {
        if (po.StretchWidth && b.Right < FPageSizeMM.cx)
            FPageSizeMM.cx = std::max(int32_t(std::trunc(b.Right)), fOrigPageSizeMM.cx);
        if (po.StretchHeight && b.Bottom < FPageSizeMM.cy)
            FPageSizeMM.cy = std::max(int32_t(std::trunc(b.Bottom)), fOrigPageSizeMM.cy);
    }
    // One event covers both axes, and only a real change raises it. It is OnPageResize, not the
    // OnResize of the explicit setters, and the repaint is left to the caller.
    if (!(FPageSizeMM == before) && OnPageResize)
        OnPageResize(this);
}

// ---- option objects ----

void TDesignBox::SetBackground(const TDesignBoxBackgroundOptions& o)
{
    fBackground->Assign(o);
    if (!isUpdating())
        Redraw(false);
}

void TDesignBox::SetSelectionStyle(const TDesignSelectionStyle& s)
{
    s.AssignTo(*fSelectionStyle);
    if (!isUpdating())
        ApplySelectionStyle();
}

// With a selection only the selected items take the style; with none, all items do.
void TDesignBox::ApplySelectionStyle()
{
    const bool anySelected = SelCount() > 0;
    for (auto* i : *FItems)
        if (!anySelected || i->Selected())
            fSelectionStyle->AssignTo(i->SelectionStyle());
    Redraw(false);
}

// ---- selection ----

TDesignBoxSelectedItemList& TDesignBox::getSelectedItems()
{
    // The same list is emptied and refilled on each call, so a reference from an earlier call
    // shows the newer selection. Code that needs a fixed picture of the selection should take
    // getSelectedItemsArray, which returns its own array.
    F_SelectedItems->Empty();
    F_SelectedItems->BeginUpdate();
    for (auto* i : *FItems)
        if (i->Selected())
            F_SelectedItems->Append(i);
    F_SelectedItems->EndUpdate();
    return *F_SelectedItems;
}

TDesignBoxItemArray TDesignBox::getSelectedItemsArray() const
{
    TDesignBoxItemArray out;
    for (auto* i : *FItems)
        if (i->Selected())
            out.push_back(i);
    return out;
}

int32_t TDesignBox::SelCount() const
{
    int32_t n = 0;
    for (auto* i : *FItems)
        n += i->Selected() ? 1 : 0;
    return n;
}

TDesignBoxItemArray TDesignBox::getItemsArray(bool onlySelectable) const
{
    if (!onlySelectable)
        return FItems->asArray();
    // Selectable means visible and carrying the canSelect option; hidden items are left out even
    // when they have the option.
    TDesignBoxItemArray out;
    for (auto* i : *FItems)
        if (i->Visible() && i->HasOption(TItemOption::canSelect))
            out.push_back(i);
    return out;
}

TDesignBoxBaseItem* TDesignBox::GetSelectedMRUItem(int32_t index) const
{
    if (index <= 0 || index > SelectedMRUCount() - 1)
        return nullptr;
    return FItems->ItemByID(fSelectedMRU[size_t(index)]);
}

TDesignBoxBaseItemList& TDesignBox::ZoomToList()
{
    if (!fZoomToList)
        fZoomToList = std::make_unique<TDesignBoxBaseItemList>(this, false);
    return *fZoomToList;
}

void TDesignBox::IterateItems(const TDesignBoxBaseItemProc& proc)
{
    Bracket b(*this);
    for (auto* i : FItems->asArray())
        if (i->Visible())
            proc(this, i);
}

void TDesignBox::IterateSelectedItems(const TDesignBoxBaseItemProc& proc)
{
    Bracket b(*this);
    // The array is built before the first call, so the callback may change the selection without
    // disturbing the loop. It must not destroy items still to be visited, as the array holds plain
    // pointers. Hidden items are visited too, unlike in the other two iterations.
    for (auto* i : getSelectedItemsArray())
        proc(this, i);
}

void TDesignBox::IterateItemArray(const TDesignBoxItemArray& items, const TDesignBoxBaseItemProc& proc)
{
    Bracket b(*this);
    for (auto* i : items)
        if (i && i->Visible())
            proc(this, i);
}

// Keeps the most recently selected ids first. Only a repeat of the front id is skipped, so
// selecting A, B, A stores A, B, A, and one id can occur several times. The oldest entries drop
// off at the cap.
void TDesignBox::ItemSelected(TDesignBoxBaseItem* item)
{
    const int64_t id = item->ItemID();
    if (fSelectedMRU.empty() || fSelectedMRU.front() != id)
        fSelectedMRU.insert(fSelectedMRU.begin(), id);
    if (fSelectedMRU.size() > size_t(SelectionHistoryCap))
        fSelectedMRU.resize(size_t(SelectionHistoryCap));
}

// Writes the editor's text to the edited item and, with all set, to every other selected text item
// as well. OnUpdateText is raised once, for the edited item only, however many items were changed.
void TDesignBox::ApplyEditorText(bool all)
{
    if (!fInPlaceEdit)
        return;
    TDesignBoxItemBaseText* edited = fInPlaceEdit->DesignItem();
    if (!edited)
        return;
    const QString text = fInPlaceEdit->Text();
    edited->SetText(text);
    if (all) {
        for (TDesignBoxBaseItem* item : getSelectedItemsArray())
            if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item); t && t != edited)
                t->SetText(text);
    }
    if (OnUpdateText)
        OnUpdateText(this, edited, text);
}

void TDesignBox::HideEditor(bool aRevert)
{
    // The item is remembered here because AfterEditItem is raised at the very end, after the
    // editor is hidden and the mode has changed.
    TDesignBoxItemBaseText* edited = fInPlaceEdit ? fInPlaceEdit->DesignItem() : nullptr;
    if (aRevert) {
        // Reverting restores the other selected texts. The edited item is passed over because it
        // gets its text from the editor just below.
        for (TDesignBoxBaseItem* item : getSelectedItemsArray())
            if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item); t && t != edited)
                t->RestoreOriginalText();
    }
    if (fInPlaceEdit) {
        // The editor goes away even when its text cannot be applied.
        try {
            ApplyEditorText(false);
        } catch (...) {
            fInPlaceEdit->Hide();
            throw;
        }
        fInPlaceEdit->Hide();
        Invalidate();
    }
    if (FMode == TDesignBoxMode::dbmEditing)
        SetMode(TDesignBoxMode::dbmSelect);
    if (edited && AfterEditItem)
        AfterEditItem(this, edited);
}

// Detaches the editor without applying its text, unlike HideEditor. It serves the cases where the
// item is deselected, removed or replaced by a load, and does nothing when no item is attached.
void TDesignBox::ReleaseEditor()
{
    if (!fInPlaceEdit || !fInPlaceEdit->DesignItem())
        return;
    fInPlaceEdit->Hide();
    fInPlaceEdit->AttachItem(nullptr);
}

void TDesignBox::releaseEditorOf(const TDesignBoxBaseItem* item)
{
    if (fInPlaceEdit && item && fInPlaceEdit->DesignItem() == item)
        ReleaseEditor();
}

void TDesignBox::ItemDeselected(TDesignBoxBaseItem* item)
{
    releaseEditorOf(item);
}

void TDesignBox::ItemRemoved(TDesignBoxBaseItem* item)
{
    releaseEditorOf(item);
    const int64_t id = item->ItemID();
    // Removes every occurrence of the id, since the history can hold it more than once.
    std::erase(fSelectedMRU, id);
    if (fZoomToList)
        fZoomToList->Extract(item);
    F_SelectedItems->Extract(item);
}

// A listener can veto the deletion through canDelete; without one the caller's value stands.
void TDesignBox::DoBeforeDelete(const TDesignBoxItemArray& items, bool& canDelete)
{
    if (BeforeDeleteItems)
        BeforeDeleteItems(this, items, canDelete);
}

void TDesignBox::DoAfterDelete()
{
    if (AfterDeleteItems)
        AfterDeleteItems(this);
}

void TDesignBox::DoAfterLoadItem(const plat::JsonObject* sourceJson, const TDesignBoxBaseItem* sourceItem,
                                 TDesignBoxBaseItem* newItem)
{
    if (AfterLoadItem)
        AfterLoadItem(this, sourceJson, sourceItem, newItem);
}

void TDesignBox::_ClearLog()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("_designBoxLog.txt"));
    if (QFile::exists(path))
        QFile::remove(path);
}

// ---- design document: writing ----

plat::JsonObject TDesignBox::toJsonObject(bool visualOnly, bool printableOnly, bool thumbnail)
{
    plat::JsonObject json;
    // This listener gets the still empty object before anything is written; AfterSaveToJson gets
    // the finished one and can still add to it or change it.
    if (BeforeSaveToJson)
        BeforeSaveToJson(&json);
    if (thumbnail)
        json.add(QStringLiteral("thumbnail"), TDesignBoxUtils::bytesToBase64(ThumbnailPng()));
    json.add(QStringLiteral("devVersion"), FDevVersion);
    FRulerOptions->SaveToJson(json);
    FGridOptions->SaveToJson(json);
    fMouseInteraction->SaveToJson(json);
    json.add(QStringLiteral("pageWidthMM"), FPageSizeMM.cx);
    json.add(QStringLiteral("pageHeightMM"), FPageSizeMM.cy);
    json.add(QStringLiteral("origPageWidthMM"), fOrigPageSizeMM.cx);
    json.add(QStringLiteral("origPageHeightMM"), fOrigPageSizeMM.cy);
    json.add(QStringLiteral("pageSizeDynamic"), fPageSizeDynamic);
    json.add(QStringLiteral("backgroundColor"), ColorToString(FBackgroundColor));
    json.add(QStringLiteral("pageColor"), ColorToString(FPageColor));
    // Enumerations are stored by name, so reordering their values does not change the meaning of
    // saved documents. Renaming one does, because readDocument looks the name up.
    json.add(QStringLiteral("pageStyle"), EnumToName(fpageStyle));
    json.add(QStringLiteral("mode"), EnumToName(FMode));
    json.add(QStringLiteral("drawClass"), fDrawClass);
    json.add(QStringLiteral("scalePercent"), fScalePercent);
    json.add(QStringLiteral("wantTabs"), fWantTabs);
    json.add(QStringLiteral("fitToWindow"), fFitToWindow);
    json.add(QStringLiteral("fitToWidth"), fFitToWidth);
    json.add(QStringLiteral("borderStyle"), EnumToName(FBorderStyle));
    json.add(QStringLiteral("printOptions.backgroundGraphics"),
             fPrintOptions.Contains(TDesignPrintOption::dpoBackgroundGraphics));
    fDocProps->SaveToJson(json);
    FItems->SaveToJson(json, visualOnly, printableOnly, false);
    json.add(QStringLiteral("textOptions"), dbjson::setToArray(fTextOptions));
    json.add(QStringLiteral("clipboardOptions"), dbjson::setToArray(fClipboardOptions));
    fSelectionStyle->SaveToJson(json.addObject(QStringLiteral("selectionStyle")));
    fBackground->SaveToJson(json.addObject(QStringLiteral("backgroundOptions")));
    fGuides->SaveToJson(json);
    fAlignGuideOptions->SaveToJson(json);
    fDefaults->SaveToJson(json);
    fPageOptions->SaveToJson(json.addObject(QStringLiteral("pageOptions")));
    if (AfterSaveToJson)
        AfterSaveToJson(this, json);
    return json;
}

QString TDesignBox::asJson()
{
    return toJsonObject().toJsonString();
}

void TDesignBox::SaveToStream(QIODevice& stream)
{
    const QByteArray bytes = toJsonObject().toJson();
    // A partial write counts as a failure, since a cut-off JSON text could not be read again.
    if (stream.write(bytes) != bytes.size())
        throw plat::EStreamError(QStringLiteral("Stream write error: %1").arg(stream.errorString()));
}

void TDesignBox::SaveToFile(const QString& fileName)
{
    // The text is built before the file is opened, so an exception while collecting the state
    // never touches the disk. QSaveFile writes to a temporary file and replaces the target only on
    // commit, so an existing file survives a failed save.
    const QByteArray bytes = toJsonObject().toJson();
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw plat::EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw plat::EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, f.errorString()));
}

// ---- design document: reading ----

QString TDesignBox::DecodeDocumentText(const QByteArray& bytes)
{
    // Strict UTF-8 comes first, with a byte order mark skipped, and the ANSI code page is the
    // fallback for the whole text. An ANSI file with byte E9 followed by a plain letter is not
    // valid UTF-8 and so takes the fallback.
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(view);
    // The error state is known only after decode has run, so the two steps cannot be swapped.
    if (!utf8.hasError())
        return text;
    return plat::FromAnsi(view.toByteArray());
}

// LoadFromJson uses this in both directions: to seed the temporary box and to bring the result
// back. A new document field has to be added here too, or a loaded value would be lost with the
// temporary box. Fields are assigned directly rather than through the page and colour setters, so
// their events stay silent. Items, listeners and the undo list are not copied.
void TDesignBox::copyDocumentStateFrom(TDesignBox& o)
{
    FMode = o.FMode;
    fDrawClass = o.fDrawClass;
    FBackgroundColor = o.FBackgroundColor;
    FPageColor = o.FPageColor;
    FPageSizeMM = o.FPageSizeMM;
    fScalePercent = o.fScalePercent;
    fWantTabs = o.fWantTabs;
    fPrintOptions = o.fPrintOptions;
    fFitToWindow = o.fFitToWindow;
    fFitToWidth = o.fFitToWidth;
    fTextOptions = o.fTextOptions;
    fClipboardOptions = o.fClipboardOptions;
    fOrigPageSizeMM = o.fOrigPageSizeMM;
    fPageSizeDynamic = o.fPageSizeDynamic;
    fpageStyle = o.fpageStyle;
    FDevVersion = o.FDevVersion;
    FGridOptions->CopyValues(*o.FGridOptions);
    FRulerOptions->CopyValues(*o.FRulerOptions);
    *fMouseInteraction = *o.fMouseInteraction;
    fGuides->CopyValues(*o.fGuides);
    *fAlignGuideOptions = *o.fAlignGuideOptions;
    o.fSelectionStyle->AssignTo(*fSelectionStyle);
    fBackground->CopyValues(*o.fBackground);
    *fDocProps = *o.fDocProps;
    *fDefaults = *o.fDefaults;
    *fPageOptions = *o.fPageOptions;
    fCanvasState.BackgroundPicture = o.fCanvasState.BackgroundPicture;
    fCanvasState.BackgroundPos = o.fCanvasState.BackgroundPos;
    fCanvasState.BGPos = o.fCanvasState.BGPos;
    fCanvasState.BGSize = o.fCanvasState.BGSize;
}

void TDesignBox::readDocument(const plat::JsonObject& json,
                              std::vector<std::pair<const plat::JsonObject*, TDesignBoxBaseItem*>>&)
{
    using dbjson::readBool;
    using dbjson::readInt;
    // Both sets start empty, while many other values keep what the box had when their key is
    // missing. The sources below are then merged into them.
    fTextOptions.Clear();
    fClipboardOptions.Clear();
    readInt(json, QStringLiteral("devVersion"), FDevVersion);

    // This single list mixes both kinds of option, told apart by the prefix "do" or "co". Entries
    // that are not strings, or whose name is unknown, are skipped; a value that is not an array is
    // an error.
    if (const plat::JsonValue* v = json.find(QStringLiteral("options"))) {
        const plat::JsonArray* a = v->toArray();
        if (!a)
            dbjson::wrongType(QStringLiteral("options"));
        for (const auto& e : *a) {
            if (!e.isString())
                continue;
            const QString name = e.toString();
            if (name.startsWith(QLatin1String("do"))) {
                TDesignBoxTextOption t;
                if (EnumFromName(name, t))
                    fTextOptions.Include(t);
            } else if (name.startsWith(QLatin1String("co"))) {
                TDesignBoxClipboardOption c;
                if (EnumFromName(name, c))
                    fClipboardOptions.Include(c);
            }
        }
    }
    TDesignBoxTextOptions text;
    // The bits are joined with those from "options" rather than replacing them: 1 from there and 4
    // from here give 5.
    if (dbjson::readSet(json, QStringLiteral("textOptions"), text))
        fTextOptions = TDesignBoxTextOptions::fromBits(fTextOptions.bits() | text.bits());
    // The writer names the clipboard options "clipboardOptions"; older
    // documents say "clipOptions". Both are read.
    for (const QString& key : {QStringLiteral("clipOptions"), QStringLiteral("clipboardOptions")}) {
        TDesignBoxClipboardOptions clip;
        if (dbjson::readSet(json, key, clip))
            fClipboardOptions = TDesignBoxClipboardOptions::fromBits(fClipboardOptions.bits() | clip.bits());
    }

    FRulerOptions->LoadFromJson(json);
    fMouseInteraction->LoadFromJson(json);

    // Values that later arithmetic divides by are brought into their ranges.
    int32_t n = 0;
    if (readInt(json, QStringLiteral("scalePercent"), n))
        fScalePercent = std::clamp(n, MinScalePercent, MaxScalePercent);
    if (readInt(json, QStringLiteral("pageWidthMM"), n))
        SetPageWidthMM(std::clamp(n, 1, MaxPageSizeMM));
    if (readInt(json, QStringLiteral("pageHeightMM"), n))
        SetPageHeightMM(std::clamp(n, 1, MaxPageSizeMM));
    // The original size must be read after the page size, because SetPageWidthMM overwrites a
    // recorded original. With 100 recorded and a document holding page width 150 and original 120,
    // it first becomes 150 and then 120. Zero is allowed here, as it means none is recorded.
    if (readInt(json, QStringLiteral("origPageWidthMM"), n))
        fOrigPageSizeMM.cx = std::clamp(n, 0, MaxPageSizeMM);
    if (readInt(json, QStringLiteral("origPageHeightMM"), n))
        fOrigPageSizeMM.cy = std::clamp(n, 0, MaxPageSizeMM);
    readBool(json, QStringLiteral("pageSizeDynamic"), fPageSizeDynamic);
    dbjson::readColor(json, QStringLiteral("backgroundColor"), FBackgroundColor);
    dbjson::readColor(json, QStringLiteral("pageColor"), FPageColor);
    dbjson::readEnum(json, QStringLiteral("pageStyle"), fpageStyle);
    dbjson::readEnum(json, QStringLiteral("mode"), FMode);
    QString drawClass;
    if (dbjson::readString(json, QStringLiteral("drawClass"), drawClass))
        fDrawClass = RegisteredDesignItemClassName(drawClass);
    readBool(json, QStringLiteral("wantTabs"), fWantTabs);

    FGridOptions->LoadFromJson(json);
    readBool(json, QStringLiteral("fitToWindow"), fFitToWindow);
    readBool(json, QStringLiteral("fitToWidth"), fFitToWidth);

    fDocProps->LoadFromJsonParent(&json);

    FItems->LoadFromJson(json);

    // An absent key gives null and leaves the option object as it was; a key with a value of
    // another type is an error.
    auto object = [&json](const QString& key) -> const plat::JsonObject* {
        const plat::JsonValue* v = json.find(key);
        if (!v)
            return nullptr;
        if (!v->isObject())
            dbjson::wrongType(key);
        return v->toObject();
    };
    if (const plat::JsonObject* s = object(QStringLiteral("selectionStyle")))
        fSelectionStyle->LoadFromJson(*s);
    // Without background options the picture has to be cleared, since the temporary box was seeded
    // with the one from the current document and would carry it over.
    if (const plat::JsonObject* bg = object(QStringLiteral("backgroundOptions")))
        fBackground->LoadFromJson(*bg);
    else
        fCanvasState.BackgroundPicture = QImage();
    fGuides->LoadFromJson(json);
    fAlignGuideOptions->LoadFromJson(json);
    fDefaults->LoadFromJson(json);
    if (const plat::JsonObject* po = object(QStringLiteral("pageOptions")))
        fPageOptions->LoadFromJson(*po);
}

void TDesignBox::LoadFromJson(const plat::JsonObject& json)
{
    if (BeforeLoadFromJson)
        BeforeLoadFromJson(this, json);

    // Read into a separate document first: a failure part-way leaves this
    // one, its items and its listeners exactly as they were.
    TDesignBox staging;
    // Seeding with the current state means that a key missing from the document keeps its present
    // value instead of falling back to a default.
    staging.copyDocumentStateFrom(*this);
    std::vector<std::pair<const plat::JsonObject*, TDesignBoxBaseItem*>> loaded;
    // The items are only noted down together with their source objects. This box's own
    // AfterLoadItem runs later, once they belong to it. The noted pointers stay valid because json
    // outlives this call.
    staging.AfterLoadItem = [&loaded](TDesignBox*, const plat::JsonObject* src, const TDesignBoxBaseItem*,
                                      TDesignBoxBaseItem* item) { loaded.emplace_back(src, item); };
    // As in any load, the style and option notifications wait for the bracket.
    staging.BeginUpdate();
    staging.readDocument(json, loaded);
    staging.EndUpdateNoRedraw();

    {
        Bracket bracket(*this);
        // The old items go only now that reading has succeeded. The editor, the selection list and
        // the zoom list must let go of them too.
        ReleaseEditor();
        const TSize oldPage = FPageSizeMM;
        FItems->ClearItems();
        F_SelectedItems->Empty();
        if (fZoomToList)
            fZoomToList->Empty();
        copyDocumentStateFrom(staging);
        for (auto* item : staging.Items()) {
            // Each item gets its new box before it joins the list, so nothing still points to the
            // temporary box when that is destroyed at the end of this function.
            item->SetDesignBoxParent(this);
            FItems->Append(item);
        }
        // Empty lets go of the items without destroying them. Without it the temporary box would
        // still hold items that now belong here when its destructor runs.
        staging.Items().Empty();
        // The page size was copied as a plain field, so the event is raised by hand, once for both
        // axes.
        if (!(oldPage == FPageSizeMM) && OnResize)
            OnResize(this);
        for (const auto& [source, item] : loaded)
            DoAfterLoadItem(source, nullptr, item);
    }
    if (AfterLoadFromJson)
        AfterLoadFromJson(this, json);
    // OnChange is called directly and not through DoChange, so it fires even inside an outer
    // bracket and takes no snapshot of its own.
    if (OnChange)
        OnChange(this);
}

void TDesignBox::LoadFromJson(const QString& jsonText)
{
    // Blank text leaves the current document untouched, and so does valid JSON whose top level is
    // not an object.
    if (jsonText.trimmed().isEmpty())
        return;
    const plat::JsonValue v = dbjson::parseDesignText(jsonText);
    if (const plat::JsonObject* o = v.toObject())
        LoadFromJson(*o);
}

void TDesignBox::LoadFromStream(QIODevice& stream)
{
    // readAll reports no failure itself, so its length is compared with what should be left: a
    // size of 1000 at position 200 must give 800 bytes. Sequential devices such as sockets have no
    // known size and skip the check.
    const qint64 remaining = stream.isSequential() ? -1 : stream.size() - stream.pos();
    const QByteArray bytes = stream.readAll();
    if (remaining >= 0 && bytes.size() != remaining)
        throw plat::EStreamError(QStringLiteral("Stream read error: %1").arg(stream.errorString()));
    LoadFromJson(DecodeDocumentText(bytes));
}

void TDesignBox::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    LoadFromStream(f);
}

// Adds items to the present document, shifted by the given offsets, and returns the new ones.
// Unlike LoadFromJson it works on this box directly, and page and options are not read. Without an
// "items" key nothing is added.
TDesignBoxItemArray TDesignBox::LoadItems(const plat::JsonObject& json, float xOffsetMM, float yOffsetMM)
{
    const plat::JsonValue* v = json.find(QStringLiteral("items"));
    if (!v)
        return {};
    const plat::JsonArray* a = v->toArray();
    if (!a)
        dbjson::wrongType(QStringLiteral("items"));
    return FItems->LoadFromJsonArray(*a, xOffsetMM, yOffsetMM);
}

TDesignBoxItemArray TDesignBox::LoadItems(const QString& jsonText, float xOffsetMM, float yOffsetMM)
{
    if (jsonText.trimmed().isEmpty())
        return {};
    const plat::JsonValue v = dbjson::parseDesignText(jsonText);
    if (const plat::JsonObject* o = v.toObject())
        return LoadItems(*o, xOffsetMM, yOffsetMM);
    return {};
}

// Reads just the page size, without loading a document. True means only that there was an object
// to look in, so the caller should give w and h sensible values beforehand.
bool TDesignBox::getPageInfo(const plat::JsonObject* json, int32_t& w, int32_t& h)
{
    if (!json)
        return false;
    dbjson::readInt(*json, QStringLiteral("pageWidthMM"), w, dbjson::Mode::Tolerant);
    dbjson::readInt(*json, QStringLiteral("pageHeightMM"), h, dbjson::Mode::Tolerant);
    return true;
}

bool TDesignBox::getPageInfo(const QString& jsonText, int32_t& w, int32_t& h)
{
    plat::JsonValue v;
    try {
        v = dbjson::parseDesignText(jsonText);
    } catch (const plat::Exception&) {
        return false; // the answer says so
    }
    // For JSON that is not an object toObject gives null, which the other overload answers with
    // false.
    return getPageInfo(v.toObject(), w, h);
}
