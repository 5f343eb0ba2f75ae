#pragma once
// TSelectedBricks: the selection of bricks (page view) or label fields
// (label editor) in selection order. One selected item shows eight grab
// handles (its selected flag stays false); two or more are marked selected
// in the model, which draws them so. Move and stretch gestures draw their
// rubber bands with an exclusive-or pen straight onto the current print
// record's canvas, so removing them gives back the picture under them; the
// finished gestures and the arrangement commands become per-item deltas
// that the job applies in one change.
#include "document/DocumentHooks.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Graphics.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class TJobSet;

// One 5 x 5 pixel handle; presses, moves and releases go on to the owner
// control with the handle as sender (TSSSquare::Sender while they run).
class TSSSquare : public QWidget {
public:
    TSSSquare(QWidget* owner, int number);
    int Number() const { return FNumber; }
    static TSSSquare* Sender();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void forward(QMouseEvent* e);
    int FNumber;
};

class TSingleSelectedBox {
public:
    explicit TSingleSelectedBox(QWidget* owner);
    ~TSingleSelectedBox();
    TSingleSelectedBox(const TSingleSelectedBox&) = delete;
    TSingleSelectedBox& operator=(const TSingleSelectedBox&) = delete;

    QWidget* GetOwner() const { return FOwner; }
    void Show();
    void Hide();
    void Paint();
    bool IsShown() const { return FShown; }
    // Centres the handles on the corners and edge middles of the item whose
    // last pixels inside are x2 - 1 and y2 - 1.
    void SetCOORDS(int x1, int y1, int x2, int y2);
    TSSSquare* Handle(int number) const { return FSquares[size_t(number - 1)].data(); }

private:
    QWidget* FOwner;
    std::array<QPointer<TSSSquare>, 8> FSquares{};
    bool FShown = false;
};

class TSelectedBricks : public IItemSelection {
public:
    explicit TSelectedBricks(QWidget* owner);
    ~TSelectedBricks() override;
    TSelectedBricks(const TSelectedBricks&) = delete;
    TSelectedBricks& operator=(const TSelectedBricks&) = delete;

    bool FVisible = true;
    std::vector<TDocItem> FBrickList;
    TSingleSelectedBox SingleSelectedBox;
    int OriginX = 0, OriginY = 0, LastXPos = 0, LastYPos = 0;
    bool StretchingX = false, StretchingY = false;
    plat::Rect FStretchRect;
    std::vector<TDeltaBrick> FDeltaList;
    int Corner = 0;
    bool XORMoving = false, XORStretching = false, XORAspectStretch = false;

    void Add(TDocItem item, bool repaint);
    void Remove(TDocItem item) override;
    void ChangeStatus(TDocItem item);
    void Replacewith(TDocItem item);
    void Clear() { Replacewith({}); }
    void ClearNOReDraw();
    bool Selected(TDocItem item) const;
    int GetCount() const { return int(FBrickList.size()); }
    const std::vector<TDocItem>& BrickList() const { return FBrickList; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool flag);
    void DestroyBricks();

    void StartXORMove(int x, int y);
    void XORMove(int x, int y);
    void endXORMove();
    int GetDX() const { return LastXPos - OriginX; }
    int GetDY() const { return LastYPos - OriginY; }

    void StartXORStretch(int corner, int x, int y, bool keepAspect);
    void XORStretch(int x, int y);
    void EndXORStretch();
    plat::Rect GetStretchRect() const;

    void AlignLefts();
    void AlignHCentres();
    void AlignRightS();
    void AlignTops();
    void AlignVCentres();
    void AlignBottoms();
    void AlignToLeftEdge();
    void AlignToRightEdge();
    void AlignToTopEdge();
    void AlignToBottomEdge();
    void HCentreInWindow();
    void VCentreInWindow();
    void HSpaceEqually();
    void VSpaceEqually();
    void SizeWFirst();
    void SizeWSmallest();
    void SizeWLargest();
    void SizeHFirst();
    void SizeHSmallest();
    void SizeHLargest();

    // Geometry of an item (micrometres) as the selection reads it.
    static TMuRect ItemRect(TDocItem item);
    // Pixel outline of an item at an offset in the current print record.
    static plat::Rect Outline(TDocItem item, int dx, int dy);

private:
    void showHandlesAround(TDocItem item);
    void setFlag(TDocItem item, bool on);
    void setBackReference(TDocItem item, IItemSelection* s);
    void repaint(TDocItem item);
    void drawOutlines(int dx, int dy);
    void drawStretchRect();
    TMuRect containerOf(TDocItem item) const;
    void resetDeltas();
    void applyDeltas();
};
