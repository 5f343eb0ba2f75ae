#pragma once
// The model of a design canvas: one page in whole millimetres, its items in
// z-order, the option objects, the update bracket that batches redraws and
// change notifications, the selection history and the JSON design document.
// It draws nothing itself: the canvas widget derives from it and overrides
// the drawing hooks (RenderPage, Invalidate, ThumbnailPng).
#include "designer/DesignBoxItem.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxOptions.h"
#include "designer/DesignBoxProperties.h"
#include "designer/DesignBoxTypes.h"
#include "designer/DesignBoxUndo.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
namespace plat {
class Canvas;
class JsonObject;
}
class TDesignBoxCanvas;
class TDesignBoxItemBaseText;

// The in-place text editor as the model sees it. The canvas widget owns the
// editor and hands it to its box (SetInplaceEditor, null when it frees it);
// the model asks which item it edits and what it holds, passes it the item's
// text and font size, and detaches it when its item is deselected or removed.
class IDesignInplaceEdit {
public:
    virtual ~IDesignInplaceEdit() = default;
    // The edited text item, or null.
    virtual TDesignBoxItemBaseText* DesignItem() const = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    // Links the editor to an item (null: to none); the item records its text
    // to restore.
    virtual void AttachItem(TDesignBoxItemBaseText* item) = 0;
    // Loads the edited item's current text.
    virtual void UpdateContents() = 0;
    virtual void SetFontSize(int32_t points) = 0;
    virtual void Hide() = 0;
};

// Drawing-surface state that the model and the items read.
struct TDesignBoxCanvasState {
    bool Dragging = false;
    bool Sizing = false;
    bool HasFocus = false;
    QImage BackgroundPicture;
    TDesignBoxBackgroundPosition BackgroundPos = TDesignBoxBackgroundPosition::bgCentre;
    TPoint BGPos;  // designed background placement, pixels
    TSize BGSize;
};

class TDesignBox {
public:
    TDesignBox();
    virtual ~TDesignBox();
    TDesignBox(const TDesignBox&) = delete;
    TDesignBox& operator=(const TDesignBox&) = delete;

    // Limits of the zoom in percent.
    static constexpr int32_t MinScalePercent = 10;
    static constexpr int32_t MaxScalePercent = 500;
    static constexpr int32_t MaxPageSizeMM = 100000;
    static constexpr int32_t SelectionHistoryCap = 64;

    // ---- events ----
    std::function<void(TDesignBox*)> OnChange;
    std::function<void(TDesignBox*)> BeforeRedraw;
    std::function<void(TDesignBox*)> AfterRedraw;
    std::function<void(TDesignBox*)> OnResize;
    std::function<void(TDesignBox*)> OnPageResize;
    std::function<void(TDesignBox*, TDesignBoxBaseItem*)> OnSelectItem;
    std::function<void(TDesignBox*, TDesignBoxBaseItem*)> AfterDrawItem;
    std::function<void(TDesignBox*, TDesignBoxBaseItem*)> AfterEditItem;
    // The editor's text was applied: (box, edited item, text).
    std::function<void(TDesignBox*, TDesignBoxBaseItem*, const QString&)> OnUpdateText;
    std::function<void(TDesignBox*, const TDesignBoxItemArray&, bool&)> BeforeDeleteItems;
    std::function<void(TDesignBox*)> AfterDeleteItems;
    // The source is the JSON element, or the item copied (then json is null).
    std::function<void(TDesignBox*, const plat::JsonObject* sourceJson, const TDesignBoxBaseItem* sourceItem,
                       TDesignBoxBaseItem* newItem)>
        AfterLoadItem;
    std::function<void(plat::JsonObject*)> BeforeSaveToJson;
    std::function<void(TDesignBox*, plat::JsonObject&)> AfterSaveToJson;
    std::function<void(TDesignBox*, const plat::JsonObject&)> BeforeLoadFromJson;
    std::function<void(TDesignBox*, const plat::JsonObject&)> AfterLoadFromJson;

    // ---- lifetime ----
    void Clear();

    // ---- update bracket ----
    void BeginUpdate() { ++FUpdateCount; }
    void Endupdate(bool doRedraw = true);
    void EndUpdateNoRedraw();
    bool isUpdating() const { return FUpdateCount > 0; }
    int32_t UpdateDepth() const { return FUpdateCount; }

    // Full redraw; nothing while the bracket is open.
    virtual void Redraw(bool force = false);
    // Repaint only where the given items lie (with their selection marks);
    // aVisibleOnly leaves out items out of view. A box without a surface of
    // its own redraws. The Ex form also repaints what lies over the items.
    virtual void RedrawItems(const TDesignBoxItemArray& items, bool aVisibleOnly = true);
    void RedrawItemsEx(const TDesignBoxItemArray& items, bool aVisibleOnly = true) { RedrawItems(items, aVisibleOnly); }
    // The selection marks again (the focus changes their colour): only where
    // the selected items lie.
    void RedrawFocus(bool aFullRedraw = false);
    // The back buffer's size in pixels (0 x 0 without one), and its memory.
    virtual TSize BufferSize() const { return {0, 0}; }
    virtual int32_t BufferSizeKb() const { return 0; }
    // Repaint from the back buffer only.
    virtual void Invalidate() {}
    // The change step: an undo snapshot and OnChange, only with the bracket closed.
    void DoChange();
    int32_t DrawCount() const { return fDrawCount; }

    // ---- undo ----
    void SaveSnapShot(bool force);
    void Undo() { FUndoList->Undo(); }
    void Redo() { FUndoList->Redo(); }
    bool CanUndo() const { return FUndoList->CanUndo(); }
    bool CanRedo() const { return FUndoList->CanRedo(); }
    TDesignUndoList& UndoList() { return *FUndoList; }

    // ---- page and appearance ----
    int32_t PageWidthMM() const { return FPageSizeMM.cx; }
    int32_t PageHeightMM() const { return FPageSizeMM.cy; }
    void SetPageWidthMM(int32_t v);
    void SetPageHeightMM(int32_t v);
    TSize GetPageSizeMu() const { return {FPageSizeMM.cx * 1000, FPageSizeMM.cy * 1000}; }
    TSize OrigPageSizeMM() const { return fOrigPageSizeMM; }
    void SetOrigPageSizeMM(TSize s) { fOrigPageSizeMM = s; }
    bool PageSizeDynamic() const { return fPageSizeDynamic; }
    void SetPageSizeDynamic(bool v) { fPageSizeDynamic = v; }
    TColor PageColor() const { return FPageColor; }
    void SetPageColor(TColor c);
    TBrushStyle PageStyle() const { return fpageStyle; }
    void SetPageStyle(TBrushStyle s);
    TBorderStyle PageBorder() const { return fPageBorder; }
    void SetPageBorder(TBorderStyle s);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    virtual void SetBorderStyle(TBorderStyle s) { FBorderStyle = s; }
    int32_t DevVersion() const { return FDevVersion; }
    void SetDevVersion(int32_t v);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor c);
    void FitPageToObjects();
    void FitPageToBackground();
    void UpdateDynamicPageSize();

    // ---- zoom (percent) ----
    int32_t ScalePercent() const { return fScalePercent; }
    // Sets the zoom within 10..500 percent.
    void SetScalePercent(int32_t percent);
    // The zoom factor. A rendering at a device's exact resolution (a print)
    // holds a fractional factor for its duration.
    double ScaleFactor() const { return fRenderScale > 0 ? fRenderScale : fScalePercent / 100.0; }
    double Scale() const { return ScaleFactor(); }
    // Round(x * 100) within 10..500 percent: clears the fit modes, redraws
    // and raises AfterScale; the same percent changes nothing.
    virtual void SetScale(double x);
    bool FitToWindow() const { return fFitToWindow; }
    // Setting true clears the other fit modes; every change redraws, which
    // computes the zoom when a widget shows the box.
    void SetFitToWindow(bool v);
    bool FitToWidth() const { return fFitToWidth; }
    void SetFitToWidth(bool v);
    // Zooms to those of the items that belong to this box; nothing for none.
    void ZoomToObjects(const TDesignBoxItemArray& items);
    bool ZoomedToObjects() const { return fZoomToObjects; }
    void SetZoomedToObjects(bool v) { fZoomToObjects = v; }
    std::function<void(TDesignBox*)> AfterScale;
    // The page at the zoom: Round(zoom * DesignMMToPixels(page size)).
    int32_t PageWidthPx() const;
    int32_t PageHeightPx() const;

    // ---- modes and flags ----
    TDesignBoxMode Mode() const { return FMode; }
    virtual void SetMode(TDesignBoxMode m) { FMode = m; }
    bool EditorMode() const { return FMode == TDesignBoxMode::dbmEditing; }
    // Registered class name of the items a drag creates in draw mode; empty for none.
    const QString& DrawClass() const { return fDrawClass; }
    void SetDrawClass(const QString& className) { fDrawClass = className; }
    bool WantTabs() const { return fWantTabs; }
    void SetWantTabs(bool v) { fWantTabs = v; }
    bool AllowFileDragDrop() const { return FAllowFileDragDrop; }
    virtual void SetAllowFileDragDrop(bool v) { FAllowFileDragDrop = v; }
    TDesignPrintOptions PrintOptions() const { return fPrintOptions; }
    void SetPrintOptions(TDesignPrintOptions o) { fPrintOptions = o; }
    TDesignBoxTextOptions TextOptions() const { return fTextOptions; }
    void SetTextOptions(TDesignBoxTextOptions o) { fTextOptions = o; }
    TDesignBoxClipboardOptions ClipboardOptions() const { return fClipboardOptions; }
    void SetClipboardOptions(TDesignBoxClipboardOptions o) { fClipboardOptions = o; }

    // ---- option objects ----
    TDesignBoxGridOptions& GridOptions() { return *FGridOptions; }
    TDesignBoxRulerOptions& RulerOptions() { return *FRulerOptions; }
    const TDesignBoxRulerOptions& RulerOptions() const { return *FRulerOptions; }
    TDesignBoxMouseInteractionOptions& MouseInteraction() { return *fMouseInteraction; }
    TDesignBoxGuides& Guides() { return *fGuides; }
    TDesignBoxAlignGuideOptions& AlignmentGuideOptions() { return *fAlignGuideOptions; }
    TDesignBoxWorkArea& WorkArea() { return *fWorkArea; }
    TDesignSelectionStyle& SelectionStyle() { return *fSelectionStyle; }
    TDesignBoxBackgroundOptions& Background() { return *fBackground; }
    TDesignBoxDefaults& Defaults() { return *fDefaults; }
    TDesignBoxPageOptions& PageOptions() { return *fPageOptions; }
    TDesignDocumentProperties& DocumentProperties() { return *fDocProps; }
    // Created on first use: reading the printers is slow and most boxes never ask.
    TDesignPrinterMetrics& PrinterMetrics();
    // The default font of new ports and labels.
    const TDesignFont& Font() const { return fFont; }
    void SetFont(const TDesignFont& f) { fFont = f; }
    void SetGridOptions(const TDesignBoxGridOptions& o) { FGridOptions->Assign(o); }
    void SetRulerOptions(const TDesignBoxRulerOptions& o) { FRulerOptions->Assign(o); }
    void SetGuides(const TDesignBoxGuides& o) { fGuides->Assign(o); }
    void SetAlignmentGuideOptions(const TDesignBoxAlignGuideOptions& o) { fAlignGuideOptions->Assign(o); }
    void SetDefaults(const TDesignBoxDefaults& o) { fDefaults->Assign(o); }
    void SetDocumentProperties(const TDesignDocumentProperties& o) { fDocProps->Assign(o); }
    void SetPrinterMetrics(const TDesignPrinterMetrics& o) { PrinterMetrics().Assign(o); }
    void SetMouseInteraction(const TDesignBoxMouseInteractionOptions& o) { fMouseInteraction->Assign(o); }
    void SetBackground(const TDesignBoxBackgroundOptions& o);
    void SetSelectionStyle(const TDesignSelectionStyle& s);
    // Gives the selection style to the selected items, or to all when none is selected.
    void ApplySelectionStyle();
    // The drawing surface: drawing state, item-adding calls and the screen canvas.
    TDesignBoxCanvas& Canvas() { return *FCanvas; }
    TDesignBoxCanvasState& CanvasState() { return fCanvasState; }
    const TDesignBoxCanvasState& CanvasState() const { return fCanvasState; }

    // ---- items and selection ----
    TDesignBoxItemList& Items() { return *FItems; }
    const TDesignBoxItemList& Items() const { return *FItems; }
    TDesignBoxSelectedItemList& getSelectedItems();
    TDesignBoxItemArray getSelectedItemsArray() const;
    int32_t SelCount() const;
    TDesignBoxItemArray getItemsArray(bool onlySelectable) const;
    TDesignBoxBaseItem* GetSelectedMRUItem(int32_t index) const;
    int32_t SelectedMRUCount() const { return int32_t(fSelectedMRU.size()); }
    TDesignBoxBaseItemList& ZoomToList();

    using TDesignBoxBaseItemProc = std::function<void(TDesignBox*, TDesignBoxBaseItem*)>;
    void IterateItems(const TDesignBoxBaseItemProc& proc);
    void IterateSelectedItems(const TDesignBoxBaseItemProc& proc);
    void IterateItemArray(const TDesignBoxItemArray& items, const TDesignBoxBaseItemProc& proc);

    // Notifications from items and lists.
    virtual void ItemSelected(TDesignBoxBaseItem* item);
    // The widget also forgets the item as the text armed for editing.
    virtual void ItemDeselected(TDesignBoxBaseItem* item);
    virtual void ItemRemoved(TDesignBoxBaseItem* item);
    void DoBeforeDelete(const TDesignBoxItemArray& items, bool& canDelete);
    void DoAfterDelete();
    void DoAfterLoadItem(const plat::JsonObject* sourceJson, const TDesignBoxBaseItem* sourceItem,
                         TDesignBoxBaseItem* newItem);

    // ---- diagnostic log ----
    QStringList& Log() { return fLog; }
    void _LogToStrings(QStringList& strings) const { strings = fLog; }
    void _SaveLog() {}
    void _ClearLog();

    // ---- in-place editing ----
    IDesignInplaceEdit* InplaceEditor() const { return fInPlaceEdit; }
    void SetInplaceEditor(IDesignInplaceEdit* editor) { fInPlaceEdit = editor; }
    // The editor's text into the edited item, with all into every other
    // selected text item too; then OnUpdateText.
    void ApplyEditorText(bool all);
    // Applies the editor's text to its item and hides it (with aRevert the
    // other selected text items first get their recorded text back), leaves
    // the editing mode and raises AfterEditItem.
    virtual void HideEditor(bool aRevert);

    // ---- design document ----
    plat::JsonObject toJsonObject(bool visualOnly = false, bool printableOnly = false, bool thumbnail = false);
    QString asJson();
    // UTF-8 text at the device's position.
    void SaveToStream(QIODevice& stream);
    // Written to a temporary file and renamed; throws plat::EStreamError.
    void SaveToFile(const QString& fileName);
    // Loads into a fresh document and takes it over only when the whole load
    // succeeded; a failure throws and leaves this document and its events untouched.
    void LoadFromJson(const plat::JsonObject& json);
    // Text that does not parse throws plat::Exception and the document stays;
    // blank text and JSON that is not an object are ignored.
    void LoadFromJson(const QString& jsonText);
    // UTF-8, or Windows-1252 for older documents that are not valid UTF-8.
    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    TDesignBoxItemArray LoadItems(const plat::JsonObject& json, float xOffsetMM, float yOffsetMM);
    TDesignBoxItemArray LoadItems(const QString& jsonText, float xOffsetMM, float yOffsetMM);
    static bool getPageInfo(const plat::JsonObject* json, int32_t& pageWidthMM, int32_t& pageHeightMM);
    static bool getPageInfo(const QString& jsonText, int32_t& pageWidthMM, int32_t& pageHeightMM);

    // Decodes document bytes: UTF-8 (a leading byte-order mark skipped), else Windows-1252.
    static QString DecodeDocumentText(const QByteArray& bytes);

    // ---- clipboard (allowed by ClipboardOptions) ----
    // Items travel as UTF-8 JSON under this type beside their (disguised)
    // text: the disguise turns U+2000..U+27FF into lone surrogates, which a
    // UTF-8 clipboard cannot carry, so a paste prefers this form.
    static QString ClipboardItemsMimeType();
    // The selected items, or the whole document when none is selected.
    void Copy();
    void Cut();
    // Items, plain text or a bitmap from the clipboard; true when something
    // was pasted (or items were offered).
    bool Paste();
    bool canPaste() const;
    bool ClipboardValid() const { return canPaste(); }
    std::function<void(TDesignBox*, TClipboardOperation, const TDesignBoxItemArray&)> BeforeClipboardEvent;
    std::function<void(TDesignBox*, TClipboardOperation, const TDesignBoxItemArray&)> AfterClipboardEvent;
    // The items about to be pasted; the handler may take some out (the list owns them).
    std::function<void(TDesignBox*, TDesignBoxBaseItemList&)> BeforePasteItems;

    // ---- arrangement of the selected items ----
    void AlignItems(TItemAlignment aAlignment);
    void AlignTo(TItemAlignment aAlignment, const TDesignBoxBaseItem* targetItem);
    void AlignItemsToCanvas(TItemAlign aAlign);
    void SizeItems(TItemSizeOption HorzSize, TItemSizeOption VertSize);
    void SizeItemsTo(TItemSizeOption HorzSize, TItemSizeOption VertSize, const TDesignBoxBaseItem* targetItem);
    void BringToFront();
    void BringForwards();
    void SendToBack();
    void SendBackwards();
    void BringToFront(const TDesignBoxItemArray& aItems);
    void SendToBack(const TDesignBoxItemArray& aItems);
    // Equal gaps between the items, outer edges kept.
    void SpaceEqually(const TDesignBoxItemArray& aItems);
    void SpaceEquallyVert(const TDesignBoxItemArray& aItems);
    // Equal distances between centres, in the array's order; the caller redraws.
    void SpaceEquallyCentres(const TDesignBoxItemArray& aItems);
    void SpaceEquallyCentresVert(const TDesignBoxItemArray& aItems);
    // Moves or grows every selected item by pixels at the zoom; no redraw.
    void MoveBy(int32_t x, int32_t y);
    void SizeBy(int32_t x, int32_t y);

    // ---- renderings: the page and its items, no screen decorations ----
    static constexpr int32_t MaxJpegSidePx = 16000;
    // Larger renderings are refused: they would not fit in memory.
    static constexpr int64_t MaxRenderPixels = int64_t(16000) * 16000;
    static constexpr int32_t ThumbnailSidePx = 500;
    // At the current zoom; a page of no size leaves the bitmap as it is.
    void SaveAsBitmap(QImage& bitmap);
    void SaveAsBitmap(QImage& bitmap, const TRectF& clipRectMM);
    // BMP. Files are written to a temporary file and renamed; every failure
    // throws plat::EStreamError and leaves an existing file as it was.
    void SaveAsBitmap(QIODevice& stream);
    void SaveAsBitmap(const QString& fileName);
    // At 100 % (less for pages above 16000 pixels a side); quality 1..100.
    void SaveAsJpeg(QIODevice& stream, int32_t aCompressionQuality, bool aGrayscale);
    void SaveAsJpeg(const QString& fileName, int32_t aCompressionQuality, bool aGrayscale);
    // At 100 %; transparent takes the bottom-left pixel's colour out.
    void SaveAsPNG(QIODevice& stream, bool aTransparent);
    void SaveAsPNG(const QString& fileName, bool aTransparent);
    // The page at 100 % fitted into 500 pixels on its longer side.
    QImage getThumbnail();
    // The page as printed, at factor device pixels per screen pixel, from
    // the canvas's origin: items without canPrint are left out, items and
    // zoom are restored afterwards (also when drawing throws). Printing on
    // a page printer is PrintDesignBox (printing/pageprinter).
    void PaintPrintedPage(plat::Canvas& canvas, double factor);

protected:
    // Drawing hooks for the widget.
    virtual void RenderPage() {}
    // PNG of the page's thumbnail, for "thumbnail".
    virtual QByteArray ThumbnailPng();
    // Hides the in-place editor and detaches it from its item (a document is
    // taken over, the box is cleared, or the edited item goes away).
    virtual void ReleaseEditor();

private:
    void releaseEditorOf(const TDesignBoxBaseItem* item);
    void copyDocumentStateFrom(TDesignBox& other);
    void readDocument(const plat::JsonObject& json,
                      std::vector<std::pair<const plat::JsonObject*, TDesignBoxBaseItem*>>& loaded);

    TDesignBoxMode FMode = TDesignBoxMode::dbmSelect;
    QString fDrawClass = QStringLiteral("TDesignBoxItemRectangle");
    std::unique_ptr<TDesignBoxItemList> FItems;
    std::unique_ptr<TDesignBoxSelectedItemList> F_SelectedItems;
    TColor FBackgroundColor = clSilver;
    TColor FPageColor = clWhite;
    TSize FPageSizeMM{100, 100};
    std::unique_ptr<TDesignUndoList> FUndoList;
    std::unique_ptr<TDesignBoxGridOptions> FGridOptions;
    std::unique_ptr<TDesignBoxRulerOptions> FRulerOptions;
    int32_t FUpdateCount = 0;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    std::unique_ptr<TDesignBoxMouseInteractionOptions> fMouseInteraction;
    int32_t fScalePercent = 100;
    bool fWantTabs = true;
    TDesignPrintOptions fPrintOptions;
    bool fFitToWindow = false;
    std::unique_ptr<TDesignBoxGuides> fGuides;
    TDesignBoxTextOptions fTextOptions{TDesignBoxTextOption::doInplaceEditing, TDesignBoxTextOption::doImmediateEditor,
                                       TDesignBoxTextOption::doInplaceEditingReplaceText};
    TDesignBoxClipboardOptions fClipboardOptions{TDesignBoxClipboardOption::coClipboadKeys,
                                                 TDesignBoxClipboardOption::coPasteTextSplitLines,
                                                 TDesignBoxClipboardOption::coObfuscateClipboard};
    std::unique_ptr<TDesignBoxWorkArea> fWorkArea;
    std::unique_ptr<TDesignSelectionStyle> fSelectionStyle;
    std::unique_ptr<TDesignBoxBackgroundOptions> fBackground;
    std::unique_ptr<TDesignBoxAlignGuideOptions> fAlignGuideOptions;
    std::unique_ptr<TDesignBoxDefaults> fDefaults;
    TBorderStyle fPageBorder = TBorderStyle::bsSingle;
    QStringList fLog;
    TSize fOrigPageSizeMM;
    bool fPageSizeDynamic = false;
    TBrushStyle fpageStyle = TBrushStyle::bsSolid;
    bool fFitToWidth = false;
    std::unique_ptr<TDesignBoxBaseItemList> fZoomToList;
    int32_t fDrawCount = 0;
    bool FAllowFileDragDrop = true;
    std::unique_ptr<TDesignBoxPageOptions> fPageOptions;
    int32_t FDevVersion = 1;
    std::vector<int64_t> fSelectedMRU;
    std::unique_ptr<TDesignDocumentProperties> fDocProps;
    std::unique_ptr<TDesignPrinterMetrics> fPrinterMetrics;
    TDesignFont fFont;
    std::unique_ptr<TDesignBoxCanvas> FCanvas;
    IDesignInplaceEdit* fInPlaceEdit = nullptr;
    TDesignBoxCanvasState fCanvasState;
    bool fDynamicPagePending = false;
    bool fZoomToObjects = false;
    double fRenderScale = 0;
};

// Opens the box's update bracket and closes it with a redraw on every way
// out, without replacing an error that is already on its way.
// An error of the closing redraw while another is on its way is logged;
// the bracket is closed either way, so the box never stays in an update.
class TDesignUpdateBracket {
public:
    explicit TDesignUpdateBracket(TDesignBox& box) : TDesignUpdateBracket(&box) {}
    // No box: nothing to bracket.
    explicit TDesignUpdateBracket(TDesignBox* box);
    ~TDesignUpdateBracket() noexcept(false);
    TDesignUpdateBracket(const TDesignUpdateBracket&) = delete;
    TDesignUpdateBracket& operator=(const TDesignUpdateBracket&) = delete;

private:
    TDesignBox* m_box;
    int m_pending;
};
