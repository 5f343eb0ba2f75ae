// The main window's page view: when the page is drawn, the bitmap's size
// and scale, pixels to micrometres, and the mouse gestures on the page.
#include "shell/Main.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "editing/PrnOpts.h"
#include "document/CNTSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"
#include "foundation/ui/Ui.h"
#include "printing/options/PrintServices.h"
#include "foundation/ui/ImageMenu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace {

// Round halves to even, as every pixel conversion of the view does.
int32_t viewRound(double v) { return int32_t(std::nearbyint(v)); }

// A null brick gives false, since dynamic_cast of null is null, so callers may pass what ItemAt()
// returned without testing it.
bool isPageItem(const TBrick* b)
{
    return dynamic_cast<const TCutTemplate*>(b) || dynamic_cast<const TUserTemplate*>(b) ||
           dynamic_cast<const TLabelBrick*>(b);
}

// Shift gestures use this to keep a selection to one kind of brick. Null on either side counts as
// different.
bool sameKind(const TBrick* a, const TBrick* b)
{
    if (!a || !b)
        return false;
    return (dynamic_cast<const TCutTemplate*>(a) && dynamic_cast<const TCutTemplate*>(b)) ||
           (dynamic_cast<const TUserTemplate*>(a) && dynamic_cast<const TUserTemplate*>(b)) ||
           (dynamic_cast<const TLabelBrick*>(a) && dynamic_cast<const TLabelBrick*>(b));
}

// Unlike the casts above, this wants the exact class: a brick of a class derived from
// TUserTemplate fails. The null test comes first because typeid on a dereferenced null pointer
// throws.
bool isUserTemplate(const TBrick* b) { return b && typeid(*b) == typeid(TUserTemplate); }

} // namespace

// --- redraw requests -------------------------------------------------------

void TformMain::RefreshImage()
{
    // Stopping first cancels a pending tick, so nothing is drawn behind the placeholder while data
    // entry blocks the refresh. Otherwise the start below begins the interval anew, and requests
    // in quick succession share one tick.
    tmrRefresh->stop();
    if (MainHooks().DataEntryBlocksRefresh && MainHooks().DataEntryBlocksRefresh())
        ShowWorkshopPlaceholder();
    else
        tmrRefresh->start();
    // RefreshTick() stops drawing once this counter exceeds 1, so a new request has to zero it.
    RefreshPasses = 0;
}

// One pass first fits the bitmap, scale and print record to the paper, then draws. The early
// return stops no timer, so a repeating one gets here again after the print run.
void TformMain::RefreshTick()
{
    // Printing draws on its own record; the page follows once it ended.
    if (printing() || fUpdatingTemplate)
        return;
    // The counter goes 0, 1, 2 over two drawn passes; a third tick without a new RefreshImage()
    // only stops the timer.
    if (RefreshPasses > 1 || bClosing) {
        tmrRefresh->stop();
        return;
    }
    fInRefresh = true;
    tmrRefresh->stop();
    if (TfrmDataEntry* entry = DataEntryWindow())
        entry->ClearTimer();
    // Counted before the drawing, so a pass that ends in the overflow message also uses up its
    // turn.
    ++RefreshPasses;
    // No exception may leave a timer's slot: a counter too large to count
    // leaves the page as it was, told.
    try {
        PutImagePaperOnPanel();
        PageInformationUpdate();
    } catch (const ECounterOverflow& e) {
        tellCounterOverflow(e.Message());
    }
    // Setting the interval of a stopped QTimer does not start it; this is only the delay for the
    // next start().
    tmrRefresh->setInterval(25);
    fInRefresh = false;
}

void TformMain::PageInformationUpdate()
{
    tmrRefresh->stop();
    if (!printing() && !fUpdatingTemplate) {
        const bool visible = TemplateEditMode() || JobMode();
        // The layout is redone only when the panel appears or goes, not at every redraw.
        // resizeEvent() is called here with a null event, so its body must not read the event.
        if (visible != FTemplateInfoVisible) {
            FTemplateInfoVisible = visible;
            pnlTemplateInfo->setVisible(visible);
            resizeEvent(nullptr);
        }
        ++RedrawCount;
        ProcRedrawMainImage();
        // Drawing leaves the last label's clip behind; gestures on the page
        // are not kept inside a label.
        PrnRec().LabClipRect = {};
    }
    // Stopped a second time, so that a start made during the layout or the drawing above does not
    // lead to another pass.
    tmrRefresh->stop();
    const int pages = CurrentJob() ? jobPageCount(CurrentJob(), true) : 0;
    edPageNum->setToolTip(pages == 1 ? QStringLiteral("There is 1 page in this job")
                                     : QStringLiteral("There are ") + QString::number(pages) +
                                           QStringLiteral(" pages in this job"));
}

// --- the page bitmap -------------------------------------------------------

void TformMain::PutImagePaperOnPanel()
{
    // Without a job or template set the paper counts as 0 by 0: the panels shrink to nothing,
    // FPage becomes a null image and both scales become 0, which the mouse code reads as "no
    // page".
    TJobSet* job = CurrentJob();
    const int32_t paperW = job && job->TemplateSet ? job->PapermuWidth() : 0;
    const int32_t paperH = job && job->TemplateSet ? job->PapermuHeight() : 0;
    const int w = std::max(0, viewRound(MuToDevicePixels(paperW) * Zoom));
    const int h = std::max(0, viewRound(MuToDevicePixels(paperH) * Zoom));
    PanelPAPER->setGeometry(0, 0, w, h);
    PanelMainBase->setFixedSize(w, h);
    ImagePAPER->setGeometry(0, 0, w, h);
    // The canvas that draws the selection's rubber bands paints on the page
    // bitmap: it lets go before the bitmap changes and takes it up again on
    // its next drawing.
    if (plat::Canvas* c = PageImageCanvas())
        c->End();
    if (w > 0 && h > 0)
        PrepareRedrawBuffer(FPage, w, h);
    else
        FPage = QImage();
    const bool hasPaper = paperW > 0 && paperH > 0;
    // Pixels per micrometre, taken from the rounded bitmap size and not from Zoom, so that the
    // bitmap's edge falls on the paper's edge. Paper 200000 wide on 800 pixels gives 0.004, and
    // pixel 400 is then 100000 micrometres.
    ScaleX = hasPaper ? double(w) / paperW : 0;
    ScaleY = hasPaper ? double(h) / paperH : 0;
    TPrnRec& rec = PrnRec();
    // Both set-up calls come before the assignments below, so that the values of this page are the
    // ones that stand.
    InitPrnRec(rec);
    ProcSetScreenPrnRecModes(rec);
    rec.Canvas = PageImageCanvas();
    rec.PrinterMode = false;
    rec.X1 = rec.Y1 = 0;
    // The corners are in pixels here, while PlacePrnRec() fills the same fields in micrometres for
    // a print run.
    rec.X2 = w;
    rec.Y2 = h;
    rec.ScaleX = ScaleX;
    rec.ScaleY = ScaleY;
    // The scroll box's range follows the base panel's size.
}

// Switches the window between the start tiles, for no job or a job without a template, and the
// page. The horizontal bar depends on the width PutImagePaperOnPanel() last gave the image, so the
// page should be sized before this runs.
void TformMain::DrawMenu()
{
    TJobSet* job = CurrentJob();
    const bool tiles = !job || !job->TemplateExists();
    PanelMainBase->setVisible(!tiles);
    if (tiles) {
        ScrollBoxMainEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ScrollBoxMainEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        showStartTiles();
    } else {
        ScrollBoxGraphicMenu->hide();
        ScrollBoxMainEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ScrollBoxMainEdit->setHorizontalScrollBarPolicy(ScrollBoxMainEdit->width() < ImagePAPER->width()
                                                            ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
    }
}

void TformMain::showStartTiles()
{
    ScrollBoxGraphicMenu->setGeometry(ScrollBoxMainEdit->rect());
    if (auto* text = pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder")))
        text->hide();
    // Laid out again only for a new menu or a new size: a redraw keeps the
    // tiles (and the glow the keyboard moved).
    const bool laidOut = GraphicMenu && GraphicMenu->Current() && GraphicMenu->Images().Count() > 0;
    if (GraphicMenu && (!laidOut || FStartTilesShownAt != ScrollBoxGraphicMenu->size())) {
        // The menu hides its scroll box while it lays out, which would take
        // the focus away from the tiles.
        const bool focused = pnlGraphicMenu->hasFocus();
        GraphicMenu->ShowMenu(GraphicMenu->Base());
        // Remembered after the layout; ShowWorkshopPlaceholder() resets it to force a fresh layout
        // once its text has replaced the tiles.
        FStartTilesShownAt = ScrollBoxGraphicMenu->size();
        if (focused)
            pnlGraphicMenu->setFocus();
    }
    ScrollBoxGraphicMenu->show();
    ScrollBoxGraphicMenu->raise();
}

void TformMain::ShowWorkshopPlaceholder()
{
    ScrollBoxGraphicMenu->setGeometry(ScrollBoxMainEdit->rect());
    if (GraphicMenu)
        GraphicMenu->ClearTiles();
    // A default QSize is -1 by -1, which no shown widget has, so the next showStartTiles() lays
    // the tiles out again.
    FStartTilesShownAt = QSize();
    ScrollBoxGraphicMenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlGraphicMenu->resize(ScrollBoxGraphicMenu->maximumViewportSize());
    if (auto* text = pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder"))) {
        text->setText(QStringLiteral("Close Vuzer Ovodirod to update the preview"));
        text->setGeometry(pnlGraphicMenu->rect());
        text->show();
    }
    ScrollBoxGraphicMenu->show();
    ScrollBoxGraphicMenu->raise();
}

void TformMain::HideGraphicMenu() { ScrollBoxGraphicMenu->hide(); }

void TformMain::RepaintPageImage() { ImagePAPER->update(); }

int TformMain::PageScrollX() const { return ScrollBoxMainEdit->horizontalScrollBar()->value(); }

// Asks for no repaint, unlike TURNSelectedOn(); a caller that needs the page redrawn calls
// update() itself.
void TformMain::TURNSelectedOFF() { FSelectedBricks->SetVisible(false); }

void TformMain::TURNSelectedOn()
{
    FSelectedBricks->SetVisible(true);
    ImagePAPER->update();
}

// Replaces the selection with the bricks of the list; a null list just clears it. The single
// RefreshImage() at the end serves the whole change.
void TformMain::SelectUTLBricks(TUserTemplateList* aUTL)
{
    FSelectedBricks->ClearNOReDraw();
    if (aUTL)
        for (TBrick* b : aUTL->FBrickList)
            FSelectedBricks->Add({b, nullptr}, false);
    RefreshImage();
}

// Scrolls to part iPart of iScale equal parts of the full height, wrapping round past the last
// part. With maximum 900 and page step 300 the range is 1200, so part 5 of 4 becomes part 1 and
// scrolls to 300. The guard also keeps the modulo from dividing by zero.
void TformMain::ProcSetvOffset(int iPart, int iScale)
{
    if (iScale <= 0)
        return;
    QScrollBar* bar = ScrollBoxMainEdit->verticalScrollBar();
    const int range = bar->maximum() + bar->pageStep();
    bar->setValue((iPart % iScale) * range / iScale);
}

// --- mouse -----------------------------------------------------------------

TBrick* TformMain::ItemAt(int x, int y) const
{
    TJobSet* job = CurrentJob();
    // The scales are 0 while there is no paper, and the conversion below divides by them.
    if (!job || ScaleX <= 0 || ScaleY <= 0)
        return nullptr;
    TBrick* b = job->GetItemATXY(viewRound(x / ScaleX), viewRound(y / ScaleY));
    // A user template can be hit only while templates are shown or in template mode; otherwise the
    // click counts as one on empty paper.
    if (isUserTemplate(b) && !MainActionChecked(QStringLiteral("actViewTemplates")) && !GetTemplateMode())
        return nullptr;
    return b;
}

// Starts a gesture that PanelPAPERMouseMove() follows and PanelPAPERMouseUp() completes. Ctrl
// draws a band that selects one kind of brick or makes a cut template, Shift changes single items,
// and a plain press selects, moves, resizes or draws a free band.
void TformMain::PanelPAPERMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Set by PanelPAPERDblClick() after it ran its command. The next press is dropped before
    // LeftButtonDown is set, so its release completes no gesture either.
    if (bDClickProtect) {
        bDClickProtect = false;
        return;
    }
    ScrollBoxMainEdit->setFocus();
    // The field editor keeps the page where the user was.
    if (TfrmFieldEdit* editor = frmFieldEditIfMade(); editor && editor->isVisible() && FSaveVPos != 0)
        ScrollBoxMainEdit->verticalScrollBar()->setValue(FSaveVPos);
    TJobSet* job = CurrentJob();
    TSelectedBricks& sel = *FSelectedBricks;
    if (button == Qt::LeftButton && job && job->TemplateSet) {
        const bool T = GetTemplateMode();
        const bool locked = job->TemplateSet->CutTemplateListLocked();
        TSSSquare* handle = TSSSquare::Sender();
        TBrick* first = sel.GetCount() > 0 ? sel.BrickList().front().brick : nullptr;
        TBrick* item = nullptr;
        if (handle) {
            item = first;
            // In template mode a locked list keeps cut templates from being resized; outside it
            // user templates cannot be. With the handle dropped, the press goes on as one on the
            // first selected item.
            const bool disregard = T ? locked && (!item || dynamic_cast<TCutTemplate*>(item))
                                     : !item || dynamic_cast<TUserTemplate*>(item);
            if (disregard)
                handle = nullptr;
        } else {
            item = ItemAt(x, y);
        }
        const int32_t muX = ScaleX > 0 ? viewRound(x / ScaleX) : 0;
        const int32_t muY = ScaleY > 0 ? viewRound(y / ScaleY) : 0;

        if (shift & Qt::ControlModifier) {
            GroupDragBrick = nullptr;
            // With nothing selected the mode and the spot pressed decide: in template mode empty
            // paper starts a cut template and an item starts nothing; otherwise an item means a
            // band for user templates and empty paper one for labels. With a selection, its first
            // brick sets the kind.
            if (sel.GetCount() == 0) {
                if (T) {
                    if (!item) {
                        TURNSelectedOFF();
                        // The cut template joins the job at once with no size. The release must
                        // either size it or destroy it, and MakingCutTemplate tells it to do so.
                        TCutTemplate* ct = job->MakeCutTemplate(muX, muY, 0, 0);
                        sel.Replacewith({ct, nullptr});
                        sel.StartXORStretch(8, x, y, false);
                        MakingCutTemplate = true;
                    }
                } else if (item) {
                    // A scratch brick that never joins the job: it only carries a kind and the
                    // band's rectangle to GetSameTypeTouchedBy(). The window owns it until the
                    // release deletes it.
                    GroupDragBrick = new TUserTemplate;
                } else {
                    GroupDragLabelDefinition = new TLabelDefinition(nullptr);
                    auto* label = new TLabelBrick;
                    label->SetLabelDefinition(GroupDragLabelDefinition);
                    GroupDragBrick = label;
                }
            } else if (dynamic_cast<TCutTemplate*>(first)) {
                GroupDragBrick = new TCutTemplate;
            } else if (dynamic_cast<TUserTemplate*>(first)) {
                GroupDragBrick = new TUserTemplate;
            } else if (dynamic_cast<TLabelBrick*>(first)) {
                GroupDragLabelDefinition = new TLabelDefinition(nullptr);
                auto* label = new TLabelBrick;
                label->SetLabelDefinition(GroupDragLabelDefinition);
                GroupDragBrick = label;
            }
            GroupSelecting = GroupDragBrick != nullptr;
            if (GroupSelecting) {
                GroupDragBrick->FmuLeft = muX;
                GroupDragBrick->FmuTop = muY;
                GroupDragBrick->SetmuWidth(0);
                GroupDragBrick->SetmuHeight(0);
                // The band stands in for the selection while it is drawn, so the bricks selected
                // before are kept here and added back on release.
                HoldGroupDragSelected.clear();
                for (const TDocItem& i : sel.BrickList())
                    if (i.brick)
                        HoldGroupDragSelected.push_back(i.brick);
                sel.ClearNOReDraw();
                sel.Replacewith({GroupDragBrick, nullptr});
                sel.StartXORStretch(8, x, y, false);
            }
        } else if (!(shift & Qt::ShiftModifier)) {
            FSaveVPos = ScrollBoxMainEdit->verticalScrollBar()->value();
            if (handle) {
                TURNSelectedOFF();
                sel.StartXORStretch(handle->Number(), x, y, false);
            } else if (item && sel.Selected({item, nullptr}) && T && !isUserTemplate(item) && !locked) {
                // The item is already selected, so the selection is left as it is and all of it
                // moves together.
                TURNSelectedOFF();
                sel.StartXORMove(x, y);
            } else if (isPageItem(item)) {
                sel.Replacewith({item, nullptr});
                // In job mode, for a user template or under a locked list, the press only selects.
                // Otherwise the same press can go on to drag the item.
                if (JobMode() || isUserTemplate(item) || locked) {
                    TURNSelectedOn();
                } else {
                    TURNSelectedOFF();
                    sel.StartXORMove(x, y);
                }
            } else {
                // Empty paper, or an item that cannot be selected: the selection empties and a
                // free band starts. The release knows this band by its selection not being exactly
                // one item.
                sel.Clear();
                sel.StartXORStretch(8, x, y, false);
            }
        } else if (isPageItem(item) && (sel.GetCount() == 0 || sameKind(first, item))) {
            sel.ChangeStatus({item, nullptr});
        }
        UpdateStatusBarMain();
        SetCaption(true);
        fieldEditorFollowsSelection();
        // Keeps a following Shift drag from changing the item just pressed a second time.
        LastmySender = item;
        ImagePAPER->update();
    }
    if (button == Qt::LeftButton)
        LeftButtonDown = true;
    else if (button == Qt::RightButton)
        RightButtonDown = true;
}

// The field editor edits what the page has selected: one item, or none, so
// that typed values never reach an item the user left.
void TformMain::fieldEditorFollowsSelection()
{
    TfrmFieldEdit* editor = frmFieldEditIfMade();
    if (!editor)
        return;
    const TSelectedBricks& sel = *FSelectedBricks;
    const TDocItem one = sel.GetCount() == 1 ? sel.BrickList().front() : TDocItem{};
    // SetField() is called only when the brick or field differs, so a press that leaves the
    // selection as it was does not load the editor again.
    if (editor->Field().brick != one.brick || editor->Field().field != one.field)
        editor->SetField(one);
}

void TformMain::PanelPAPERMouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    TSelectedBricks& sel = *FSelectedBricks;
    TBrick* item = ItemAt(x, y);
    if (LeftButtonDown) {
        if (shift & Qt::ShiftModifier) {
            TBrick* first = sel.GetCount() > 0 ? sel.BrickList().front().brick : nullptr;
            // An item changes once as the pointer enters it, because LastmySender is updated at
            // each move. Leaving it and coming back changes it again.
            if (isPageItem(item) && item != LastmySender && (sel.GetCount() == 0 || sameKind(first, item))) {
                sel.ChangeStatus({item, nullptr});
                fieldEditorFollowsSelection();
                UpdateStatusBarMain();
            }
        } else if (sel.XORMoving) {
            sel.XORMove(x, y);
        } else if (sel.XORStretching) {
            sel.XORStretch(x, y);
        }
        ImagePAPER->update();
    }
    LastmySender = item;
}

void TformMain::PanelPAPERMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    TJobSet* job = CurrentJob();
    TSelectedBricks& sel = *FSelectedBricks;
    // Turns a pixel rectangle into position and size in micrometres. At scale 0.004, left 100 and
    // right 300 give position 25000 and width 50000.
    auto toMu = [this](const plat::Rect& r, int32_t& l, int32_t& t, int32_t& w, int32_t& h) {
        l = ScaleX > 0 ? viewRound(r.Left / ScaleX) : 0;
        t = ScaleY > 0 ? viewRound(r.Top / ScaleY) : 0;
        w = ScaleX > 0 ? viewRound((r.Right - r.Left) / ScaleX) : 0;
        h = ScaleY > 0 ? viewRound((r.Bottom - r.Top) / ScaleY) : 0;
    };
    if (button == Qt::LeftButton && LeftButtonDown && job && job->TemplateSet) {
        if (GroupSelecting) {
            sel.EndXORStretch();
            int32_t l, t, w, h;
            toMu(sel.GetStretchRect(), l, t, w, h);
            // A band whose corner stays at the press point selects nothing.
            const bool apply = l != GroupDragBrick->FmuLeft && t != GroupDragBrick->FmuTop && w != 0 && h != 0;
            // The scratch brick must leave the selection before it is deleted below. If the band
            // does not apply, the earlier selection stays cleared too.
            sel.ClearNOReDraw();
            if (apply) {
                GroupDragBrick->FmuLeft = l;
                GroupDragBrick->FmuTop = t;
                GroupDragBrick->SetmuWidth(w);
                GroupDragBrick->SetmuHeight(h);
                for (TBrick* b : HoldGroupDragSelected)
                    sel.Add({b, nullptr}, false);
                std::vector<TBrick*> touched;
                job->GetSameTypeTouchedBy(GroupDragBrick, touched);
                for (TBrick* b : touched)
                    sel.Add({b, nullptr}, false);
            }
            // The label lets go of its definition first, because the two are freed separately
            // here.
            if (auto* label = dynamic_cast<TLabelBrick*>(GroupDragBrick))
                label->SetLabelDefinition(nullptr);
            delete GroupDragBrick;
            GroupDragBrick = nullptr;
            delete GroupDragLabelDefinition;
            GroupDragLabelDefinition = nullptr;
            HoldGroupDragSelected.clear();
            GroupSelecting = false;
            TURNSelectedOn();
            RefreshImage();
        } else if (sel.XORMoving) {
            sel.endXORMove();
            const int dx = sel.GetDX(), dy = sel.GetDY();
            // A press without movement is a plain click and changes nothing. Otherwise every
            // selected item gets the same shift: 12 pixels at scale 0.004 are 3000 micrometres.
            if (dx != 0 || dy != 0) {
                std::vector<TDeltaBrick> deltas(sel.BrickList().size());
                for (TDeltaBrick& d : deltas) {
                    d.dMuLeft = ScaleX > 0 ? viewRound(dx / ScaleX) : 0;
                    d.dMuTop = ScaleY > 0 ? viewRound(dy / ScaleY) : 0;
                }
                if (job->ResizeItems(sel.BrickList(), deltas))
                    RefreshImage();
            }
            TURNSelectedOn();
        } else if (sel.XORStretching && MakingCutTemplate) {
            sel.EndXORStretch();
            int32_t l, t, w, h;
            toMu(sel.GetStretchRect(), l, t, w, h);
            // Each side under 1 mm gets its own default, so Ctrl and a mere click give 30 by 10
            // mm, while a band 50 mm wide and 0.5 mm high becomes 50 by 10.
            if (w < 1000)
                w = 30000;
            if (h < 1000)
                h = 10000;
            TBrick* ct = sel.GetCount() > 0 ? sel.BrickList().front().brick : nullptr;
            if (ct) {
                ct->FmuLeft = l;
                ct->FmuTop = t;
                ct->SetmuWidth(w);
                ct->SetmuHeight(h);
                if (job->TemplateSet->CutTemplateValid(ct)) {
                    TURNSelectedOFF();
                    // The user template lies 0.5 mm inside the cut template on every side: a width
                    // of 30000 leaves 29000.
                    TUserTemplate* ut = job->MakeUserTemplate(l + 500, t + 500, w - 1000, h - 1000, 0, QString());
                    sel.Replacewith({ut, nullptr});
                    RefreshImage();
                } else {
                    // The selection lets go of the brick before the job destroys it, so that it
                    // holds no dangling pointer.
                    sel.Clear();
                    job->DestroyBrick(ct);
                    ShowInfo(QStringLiteral("Cannot create a Template of this size here."));
                }
            }
            MakingCutTemplate = false;
            TURNSelectedOn();
        } else if (sel.XORStretching && sel.GetCount() == 1) {
            sel.EndXORStretch();
            int32_t l, t, w, h;
            toMu(sel.GetStretchRect(), l, t, w, h);
            const TMuRect cur = TSelectedBricks::ItemRect(sel.BrickList().front());
            TDeltaBrick d;
            // Converting to pixels and back shifts values slightly: at scale 0.004 a left edge of
            // 10100 is drawn at pixel 40 and reads back as 10000. Only sides that differ in pixels
            // count as changed, so the others keep their exact micrometres.
            if (!SameInPixels(l, cur.Left))
                d.dMuLeft = l - cur.Left;
            if (!SameInPixels(t, cur.Top))
                d.dMuTop = t - cur.Top;
            if (!SameInPixels(w, cur.Right - cur.Left))
                d.dMuWidth = w - (cur.Right - cur.Left);
            if (!SameInPixels(h, cur.Bottom - cur.Top))
                d.dMuHeight = h - (cur.Bottom - cur.Top);
            if ((d.dMuLeft || d.dMuTop || d.dMuWidth || d.dMuHeight) &&
                job->ResizeItems({sel.BrickList().front()}, {d}))
                RefreshImage();
            TURNSelectedOn();
        } else if (sel.XORStretching) {
            sel.EndXORStretch();
            // A local brick used only as a rectangle for GetItemsIn(). It must not enter the
            // selection, as it is gone at the end of this block.
            TCutTemplate band;
            toMu(sel.GetStretchRect(), band.FmuLeft, band.FmuTop, band.FmuWidth, band.FmuHeight);
            sel.ClearNOReDraw();
            std::vector<TBrick*> inside;
            job->GetItemsIn(&band, inside);
            for (TBrick* b : inside)
                sel.Add({b, nullptr}, false);
            TURNSelectedOn();
            RefreshImage();
        }
        ImagePAPER->update();
    }
    // Cleared even when no gesture was completed, for instance without a job, so that later moves
    // are not taken for a drag.
    if (button == Qt::LeftButton)
        LeftButtonDown = false;
    if (button == Qt::RightButton) {
        if (!VuvizerodMode()) {
            const int infoHeight = pnlTemplateInfo->isVisible() ? pnlTemplateInfo->height() : 0;
            const QPoint at(x + geometry().left(), geometry().top() + tbarMain->height() + infoHeight + y);
            pmPaper->popup(at);
        }
        RightButtonDown = false;
    }
    UpdateStatusBarMain();
}

void TformMain::PanelPAPERDblClick()
{
    TJobSet* job = CurrentJob();
    if (!job)
        return;
    // In template mode a double click needs a selection and opens the properties of its first
    // brick; a label goes on to the command below, as in job mode.
    if (GetTemplateMode()) {
        if (FSelectedBricks->GetCount() == 0)
            return;
        const TBrick* first = FSelectedBricks->BrickList().front().brick;
        if (!dynamic_cast<const TLabelBrick*>(first)) {
            ExecuteMainAction(QStringLiteral("actEditProperties"));
            return;
        }
    }
    if (HasCommandHandler(QStringLiteral("actEditDavivUredozer"))) {
        ExecuteMainAction(QStringLiteral("actEditDavivUredozer"));
        // Set only when the command ran, so that without a handler the next press is not lost.
        bDClickProtect = true;
    }
}

bool TformMain::PanelPAPERDragOver(QObject* source, int x, int y) const
{
    const auto* panel = dynamic_cast<const plat::Panel*>(source);
    // A source that is null or no plat::Panel is refused, and so is the panel named here.
    if (!panel || panel->objectName() == QLatin1String("PanelDragPad"))
        return false;
    const TBrick* b = ItemAt(x, y);
    // Only a brick of exactly the class TLabelBrick accepts the drop, not one of a derived class.
    return b && typeid(*b) == typeid(TLabelBrick);
}

void TformMain::PanelPAPERDragDrop()
{
    ShowInfo(QStringLiteral("Attempt to call legacy preview image drag/drop operation"), QStringLiteral("Error"));
}

void TformMain::FormMouseWheel(int wheelDelta, Qt::KeyboardModifiers shift)
{
    if (shift & Qt::ControlModifier) {
        // With Ctrl the wheel moves the scale slider by half the delta, 60 for the usual notch of
        // 120, and QSlider keeps the value in its range.
        tbViewScale->setValue(tbViewScale->value() + wheelDelta / 2);
        return;
    }
    QScrollBar* bar = ScrollBoxMainEdit->verticalScrollBar();
    // A positive delta scrolls up, hence the minus: a notch of 120 moves 30 units. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    const int pos = std::clamp(bar->value() - wheelDelta / 4, 0, std::max(0, bar->maximum()));
    bar->setValue(pos);
    // Stored so that a press while the field editor is open returns to this position and not to an
    // older one.
    FSaveVPos = pos;
}
