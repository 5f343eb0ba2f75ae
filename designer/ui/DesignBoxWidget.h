#pragma once
// The design canvas control every designer embeds: a TDesignBox shown in a
// scroll area whose viewport is the drawing surface. It computes the zoom of
// the fit modes at every redraw, scrolls and zooms with the wheel through two
// 30 ms timers, turns mouse presses, drags and releases into selection,
// moving, sizing, rubber-band selection and drawing, handles the keyboard
// (nudging, Tab between items, the clipboard keys, the editor keys) and lays
// the in-place text editor over the text item being edited.
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <unordered_map>
#include <vector>

class TDesignInplaceEdit;
class TDesignBoxGuide;

class TDesignBoxWidget : public QAbstractScrollArea, public TDesignBox {
    Q_OBJECT
public:
    explicit TDesignBoxWidget(QWidget* parent = nullptr);
    ~TDesignBoxWidget() override;

    // ---- events (sender: the box; positions in page pixels at the zoom) ----
    using TMouseEventEx =
        std::function<void(TDesignBox*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y, bool& allow)>;
    using TMouseEvent = std::function<void(TDesignBox*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y)>;
    using TDesignBoxListEvent = std::function<void(TDesignBox*, const TDesignBoxItemArray&)>;
    // The pending offset of a drag in millimetres.
    using TOffsetNotifyEvent = std::function<void(TDesignBox*, const TDesignBoxItemArray&, TPointF aSizeOffset)>;
    // The handler may change the key; 0 swallows it.
    using TKeyEvent = std::function<void(TDesignBox*, int& key, Qt::KeyboardModifiers)>;

    // Asked at a press in draw mode (surface position); clearing allow
    // swallows the press until the release and raises OnCannotDraw.
    TMouseEventEx BeforeDraw;
    TMouseEvent OnCannotDraw;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TDesignBoxListEvent OnSelectItems;
    std::function<void(TDesignBox*)> OnDeselectItems;
    TOffsetNotifyEvent OnMovingItems;
    TOffsetNotifyEvent OnSizingItems;
    // A release or nudge that moved items (every committed offset counts).
    TDesignBoxListEvent AfterMoveItems;
    TDesignBoxListEvent AfterSizeItems;
    // The user pulls at a selection that cannot move.
    std::function<void(TDesignBox*)> OnMoveAttempt;
    std::function<void(TDesignBox*)> OnClick;
    std::function<void(TDesignBox*, int32_t leftPx, int32_t topPx, const QString& aFileName)> OnDropFile;
    std::function<void(TDesignBox*, int32_t leftPx, int32_t topPx, const QStringList& aFileNames)> OnDropFiles;
    // Keys the box did not consume (also those the editor hands over).
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    // A printable character typed on the canvas while no editor is open,
    // before the box decides whether to open one.
    std::function<void(TDesignBox*, int key, const QString& text)> OnKeyPress;

    // ---- control ----
    void SetMode(TDesignBoxMode m) override;
    void SetBorderStyle(TBorderStyle s) override;
    void SetAllowFileDragDrop(bool v) override;
    // aFullRedraw paints every visible item, also those out of view.
    void Redraw(bool aFullRedraw = false) override;
    // Only the items' areas of the surface are painted again.
    void RedrawItems(const TDesignBoxItemArray& items, bool aVisibleOnly = true) override;
    void Invalidate() override;
    TSize BufferSize() const override;
    int32_t BufferSizeKb() const override;
    // Where page pixel (0, 0) lies on the drawing surface.
    TPoint PageOffset() const { return DesignPageOffset(*this); }
    // The drawing surface's last rendering (background, page, rulers).
    const TDesignRenderBuffers& RenderBuffers() const { return fBuffers; }
    // Redraws that repainted only the areas a drag move changed.
    int32_t AreaRedraws() const { return fAreaRedraws; }
    // Surfaces rendered (a hidden box renders when it is next painted).
    int32_t SurfaceRenders() const { return fSurfaceRenders; }
    // A box that is not visible draws its surface when it is next painted,
    // not at every redraw (on by default; off renders at once, every item).
    static void SetDeferHiddenRedraws(bool on);
    static bool DeferHiddenRedraws();

    // ---- zoom and scrolling ----
    void ScrollIntoView(const TDesignBoxBaseItem* aDesignObject);
    void ScrollIntoView(const TDesignBoxGuide* aGuide);
    QTimer& SmoothTimer() { return FSmoothTimer; }
    QTimer& SmoothZoomer() { return FSmoothZoomer; }
    // One tick of each timer.
    void DoSmoothScroll();
    void DoSmoothZoom();
    TPoint ScrollTarget() const { return {FTargetX, FTargetY}; }
    double TargetScale() const { return FTargetScale; }

    // ---- in-place text editing ----
    // The first selected editable text item (the last with doActiveEditorIsLastSelected).
    TDesignBoxItemBaseText* ActiveTextItem();
    void ShowEditor(TDesignBoxItemBaseText* AItem);
    // Opens the editor with the caret after the text.
    void EditItem(TDesignBoxBaseItem* aItem);
    void HideEditor(bool aRevert) override;
    // The editor widget, created on first use; null before.
    TDesignInplaceEdit* Editor() const { return fEditor; }
    // Where the editor's "Press [Enter] to save" goes (viewport pixels); empty for none.
    void SetEditorHint(const QRect& rect);
    QRect EditorHint() const { return fHintRect; }

    // ---- interaction state ----
    bool Dragging() const { return fDragging; }
    bool Sizing() const { return fSizing; }
    // Alignment-guide lines of the running drag: (x, 0) vertical at x, (0, y)
    // horizontal at y, in Mu times the zoom.
    const std::vector<TPoint>& AlignGuides() const { return fAlignGuides; }

    // The box's key handling: the key-down step, then OnKeyDown for a key it
    // left alone. True when the key was consumed.
    bool DesignKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Escape, Enter and typed characters; true when consumed.
    bool DesignKeyPress(int key, const QString& text);

protected:
    void RenderPage() override;
    void ItemDeselected(TDesignBoxBaseItem* item) override;
    void ItemRemoved(TDesignBoxBaseItem* item) override;
    void ReleaseEditor() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The editor hands its wheel turns to the box.
    friend class TDesignInplaceEdit;

    // Mouse handling of the drawing surface, from surface positions.
    void surfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, TPoint surface);
    void surfaceMouseMove(Qt::KeyboardModifiers shift, TPoint surface);
    void surfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, TPoint surface);
    void snapOffsets(const TDesignBoxItemArray& selected);
    void computeAlignGuides(const TDesignBoxItemArray& selected);
    void drawNewItem(const TRectF& rectMM, TDesignDirection hDir, TDesignDirection vDir);
    bool tabToNextItem(bool backwards);
    void paintDragFeedback(QPainter& painter);

    TPoint surfacePos(const QPointF& viewportPos) const;
    TPoint toPage(TPoint surface) const;
    TPoint unscaled(TPoint page) const;
    void computeFitZoom();
    void sizeSurface();
    void forgetItem(const TDesignBoxBaseItem* item);
    void placeEditor(TDesignBoxItemBaseText* item);
    void scrollActionTriggered();
    void scrollSurfaceRectIntoView(const QRect& target);
    void setDragState(bool dragging, bool sizing);

    // The alignment guides as the page paint takes them (Mu).
    std::vector<TPoint> alignGuidesMu() const;
    // Page areas a drag move changes (see surfaceMouseMove); false when the
    // move may change more, which then repaints the whole surface.
    bool dragAreas(const TDesignBoxItemArray& selected, std::vector<TRect>& areas);

    TDesignRenderBuffers fBuffers;
    // Where the items painted at the last redraws (TDesignPaintState), the
    // areas the next redraw may keep to, and what the surface was drawn for.
    std::unordered_map<const TDesignBoxBaseItem*, TRect> fPaintedBounds;
    std::vector<TRect> fPendingAreas;
    bool fDragPainted = false;
    int32_t fAreaRedraws = 0;
    int32_t fRenderedScale = -1;
    TPoint fRenderedOffset;
    TSize fRenderedPage;
    bool fFullRedraw = false;
    bool fRendering = false;
    // Redraws asked for while hidden: the next paint renders the surface.
    bool fSurfaceStale = false;
    bool fPaintingHidden = false;
    int32_t fSurfaceRenders = 0;
    bool fHoldScrollRedraw = false;

    // Interaction state of the drawing surface.
    int fMouseDownButton = -1;
    TPoint FMouseDownScaled, FMouseDownXY, FMouseScaled, FMouseXY;
    bool fDragging = false;
    bool fSizing = false;
    TDesignBoxBaseItem* fPrimaryDragItem = nullptr;
    TDragHandlePos fPrimaryDragHandle = TDragHandlePos::dhBottomRight;
    bool fNewSelection = false;
    TDesignBoxItemBaseText* FTextToEdit = nullptr;
    TDesignBoxItemBaseText* fLastSelectedText = nullptr;
    TDesignBoxMode FSavedMode = TDesignBoxMode::dbmSelect;
    std::vector<TPoint> fAlignGuides;
    QCursor fSavedCursor;

    // Zoom and smooth scrolling.
    int32_t FTargetX = 0;
    int32_t FTargetY = 0;
    double FTargetScale = 1.0;
    QTimer FSmoothTimer;
    QTimer FSmoothZoomer;

    TDesignInplaceEdit* fEditor = nullptr;
    QRect fHintRect;
};
