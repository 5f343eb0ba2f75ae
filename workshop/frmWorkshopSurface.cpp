// The designer's canvas: its options, defaults and events, design mode, the
// pre-print items, the zoom display and the view settings on the canvas.
#include "workshop/frmWorkshop.h"

#include "barcodes/BarData.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxProperties.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ProductInfo.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Builds the design canvas once and afterwards keeps its look in step with the window's settings,
// mode and zoom. initDesignBox has to run first, because the other methods here dereference
// FDesignBox or the panels around it. A change of scale comes back through the AfterScale handler,
// which scrolls, refreshes the zoom controls and then informs the window's own listener.
// ApplyViewSettings can run again after a change of settings and replaces the grid and guide
// values given at setup. Where code sets buttons and actions, BeginUpdate and EndUpdate bracket
// it, so that handlers testing IsUpdating stay quiet.
void TfrmWorkshop::initDesignBox()
{
    FDesignBox = new TDesignBoxWidget(pnlDesignBox);
    FDesignBox->setObjectName(QStringLiteral("fDesignBox"));
    auto* lay = new QVBoxLayout(pnlDesignBox);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(FDesignBox);
    TDesignBox& box = *FDesignBox;
    // EndUpdateNoRedraw at the end of the method closes this bracket. A return added in between
    // would leave the canvas in its update state.
    box.BeginUpdate();
    box.MouseInteraction().DragSelect = true;
    box.MouseInteraction().ShowLiveProps = false;
    box.SetFont(DesignFontFromField(plat::FromQFont(font(), ScreenPixelsPerInch())));
    // The printer metrics are made when first asked for, with the current
    // printer and no margins shown: reading the printers can take seconds
    // and the canvas does not need them to open.
    box.SetPageColor(plat::clWhite);
    box.SetPageBorder(TBorderStyle::bsSingle);
    box.SetAllowFileDragDrop(true);
    // The maker's brands: cyan to grey.
    box.SetBackgroundColor(plat::RGB(0, 255, 255));
    box.Background().SetBackgroundColorTo(plat::RGB(128, 128, 128));
    box.Background().SetGradient(TDesignGradient::dgVertical);
    box.SetBorderStyle(TBorderStyle::bsSingle);
    box.SetPageWidthMM(120);
    box.SetPageHeightMM(70);
    box.SetPrintOptions(TDesignPrintOptions{});
    TDesignBoxDefaults& d = box.Defaults();
    d.TextAlignment = TAlignment::taCenter;
    d.TextLayout = TTextLayout::tlCenter;
    d.TextAutoSize = TDesignTextAutoSize::tasNone;
    d.EditorMaxLength = 250;
    d.PasteTextClass = QStringLiteral("TDesignFixedText");
    d.PasteBitmapClass = QStringLiteral("TDesignGraphicFixed");
    d.PasteTextBoxClass.clear();
    box.SelectionStyle().SetGrabHandleNoSize(TDesignSelectionGrabHandleStyle::ghsEmptyCircle);
    TDesignBoxGridOptions& grid = box.GridOptions();
    grid.SetStyle(TDesignBoxGridStyle::dbgsBoth);
    // The setting is in thousandths of a millimetre. The divisor is a floating-point number so
    // that fractions survive: 2500 gives 2.5 mm.
    grid.SetSizeMm(fSettings->GridSizeMu / 1000.0);
    grid.SetSnapToGrid(false);
    // The grid starts hidden whatever the setting says; ApplyViewSettings shows it later according
    // to Grid.
    grid.SetVisible(false);
    // Only the mode counts at this point. EnterDesignMode and ApplyViewSettings also ask for one
    // of the two guide settings before they switch the guides on.
    box.AlignmentGuideOptions().Active = fWorkshopMode == lwDesigning;
    initDesignBoxGraphics();
    box.SetTextOptions(TDesignBoxTextOptions{TDesignBoxTextOption::doInplaceEditing,
                                             TDesignBoxTextOption::doImmediateEditor,
                                             TDesignBoxTextOption::doInplaceEditingReplaceText});
    box.SetClipboardOptions(TDesignBoxClipboardOptions{
        TDesignBoxClipboardOption::coClipboadKeys, TDesignBoxClipboardOption::coPasteTextSplitLines,
        TDesignBoxClipboardOption::coObfuscateClipboard, TDesignBoxClipboardOption::coAllowCopy,
        TDesignBoxClipboardOption::coAllowPaste, TDesignBoxClipboardOption::coAllowPasteText,
        TDesignBoxClipboardOption::coAllowPasteBitmap});
    box.SetDevVersion(2);
    // Items read from a design file or the clipboard take the page's text
    // and picture providers, as the template load gives them.
    box.AfterLoadItem = [this](TDesignBox*, const plat::JsonObject*, const TDesignBoxBaseItem*,
                               TDesignBoxBaseItem* item) { HandleDesignBoxAfterLoadItem(item); };
    // Scrolling comes before the listener is told, so AfterZoomChange finds the view and the zoom
    // controls already matching the new scale.
    box.AfterScale = [this](TDesignBox*) {
        ScrollToZoomedObjects();
        UpdateZoomDisplay();
        // The listener is optional. It receives whole percent, rounded to the nearest: a scale of
        // 0.756 arrives as 76.
        if (AfterZoomChange)
            AfterZoomChange(this, int(std::lround(FDesignBox->Scale() * 100)));
    };
    // The canvas reports the point on its surface, rulers included; its
    // items lie on the page.
    const auto onPage = [this](int32_t& x, int32_t& y) {
        // The coordinates are changed in place. With a page offset of (30, 20), the surface point
        // (150, 90) becomes (120, 70) on the page.
        const TPoint off = FDesignBox->PageOffset();
        x -= off.x;
        y -= off.y;
    };
    // Drawing is refused where a label lies under the pointer, unless it is a data label. The
    // handler only ever clears allow, so elsewhere the canvas's own decision stands.
    FDesignBox->BeforeDraw = [this, onPage](TDesignBox*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y,
                                            bool& allow) {
        onPage(x, y);
        for (TDesignBoxBaseItem* i : FDesignBox->Items().ItemsAtPos(x, y))
            if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && !l->isDataLabel())
                allow = false;
    };
    FDesignBox->OnCannotDraw = [this, onPage](TDesignBox*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t x,
                                              int32_t y) {
        onPage(x, y);
        for (TDesignBoxBaseItem* i : FDesignBox->Items().ItemsAtPos(x, y))
            if (auto* l = dynamic_cast<TDesignLabelBrick*>(i)) {
                ShowInfo(plat::Format(QStringLiteral("Cannot draw on a %s"), l->ItemName()),
                         QStringLiteral("Vuzer Ovodirod"), ProductInfo().ApplicationTitle);
                // Several labels can overlap at one point; leaving after the first keeps it to a
                // single message.
                return;
            }
    };
    box.EndUpdateNoRedraw();
}

// Gives the canvas a known pen, brush and font to start from. It is called inside the update
// bracket of initDesignBox, after the canvas has been created.
void TfrmWorkshop::initDesignBoxGraphics()
{
    TDesignBoxCanvas& c = FDesignBox->Canvas();
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(TPenStyle::psSolid);
    c.Pen().SetColor(plat::clBlack);
    c.Brush().SetColor(plat::clWhite);
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    // New texts start in the program's default field font.
    const plat::Font& field = BarcodeDefaultFont();
    // Only the name and the size are taken over; the other attributes of the canvas font stay as
    // they are.
    c.Font().SetName(field.Name);
    c.Font().SetSize(field.Size());
}

// Switches the window to designing. The mode is set before the object list opens, and the
// animation values are set before AutoOpenObjectList, which may open the panel at once.
void TfrmWorkshop::EnterDesignMode()
{
    TDesignBoxHelper::SetFieldOptions(*FDesignBox, FieldItemOptions());
    pnlDesign->AnimationDelay = 10;
    // The step follows the panel's width: an opened width of 300 gives a step of 100.
    pnlDesign->AnimationStep = pnlDesign->OpenedWidth / 3;
    pnlDesign->UseAnimation = true;
    fWorkshopMode = lwDesigning;
    // Either setting is enough to activate the guides. The mode needs no test here, unlike in
    // ApplyViewSettings, because it has just been set.
    FDesignBox->AlignmentGuideOptions().Active = fSettings->Guides || fSettings->PermalignGuides;
    AutoOpenObjectList(true);
}

// The setting governs closing as well as opening. With ObjectListAutoOpen off, the panel stays the
// way the user left it.
void TfrmWorkshop::AutoOpenObjectList(bool open)
{
    if (!pnlObjectList || !fSettings->ObjectListAutoOpen)
        return;
    if (open)
        pnlDesign->Open();
    else
        pnlDesign->Close();
}

// The guard holds the canvas update open until the method ends, so the items change together.
// Entries of fPrePrint can be null and are passed over.
void TfrmWorkshop::SetPrePrintVisible(bool visible)
{
    TDesignBoxUpdateGuard update(*FDesignBox);
    for (TDesignBoxBaseItem* i : fPrePrint)
        if (i)
            i->SetVisible(visible);
}

// Shows the current scale on the button, in the combo box and in the ticks of the zoom actions. It
// reads everything from the canvas, so it can be called after any zoom change.
void TfrmWorkshop::UpdateZoomDisplay()
{
    BeginUpdate();
    const QString percent = plat::Format(QStringLiteral("%d%%"), int(std::lround(FDesignBox->Scale() * 100)));
    btnScale->setText(percent);
    if (cmbScalePc)
        cmbScalePc->setEditText(percent);
    // An action that is absent or cannot be checked is passed over.
    const auto check = [this](const char* name, bool on) {
        if (QAction* a = Action(QLatin1String(name)); a && a->isCheckable())
            a->setChecked(on);
    };
    check("actFitToLabel", FDesignBox->ZoomedToObjects());
    check("actFitToWidth", FDesignBox->FitToWidth());
    check("actFitToWindow", FDesignBox->FitToWindow());
    // This compares the exact scale, not the rounded percentage: at 1.004 the button reads 100%,
    // yet the action stays unticked.
    check("actZoomTo100", FDesignBox->Scale() == 1.0);
    EndUpdate();
}

// Carries the settings over to rulers, labels, fields, guides and grid, then to the actions that
// show them. The guard keeps the canvas in one update throughout.
void TfrmWorkshop::ApplyViewSettings()
{
    TDesignBox& box = *FDesignBox;
    TDesignBoxUpdateGuard update(box);
    const TWorkshopSettings& s = *fSettings;
    // The font is copied, altered and set back, so attributes other than name and size are kept.
    TDesignFont rulerFont = box.RulerOptions().Font();
    rulerFont.SetName(font().family());
    // Qt reports a point size of -1 for a font that was set in pixels; the lower limit turns that
    // into 1.
    rulerFont.SetSize(std::max(1, font().pointSize()));
    box.RulerOptions().SetFont(rulerFont);
    box.RulerOptions().SetVisible(s.Rulers);
    TDesignBoxHelper::ApplyCutTemplateStyles(box, s.LabelOutline, s.LabelColour, s.LabelColouring,
                                             s.GetFullPageColour(), CurrentBuild());
    TDesignBoxHelper::ApplyLabelBrickStyles(box, s.LabelOutline, s.LabelColour, s.LabelColouring,
                                            s.GetFullPageColour());
    TDesignBoxHelper::ApplyFieldOutlines(box, s.FieldColouring, s.FieldOutline);
    // Outside design mode the guides stay off whatever the settings are. In design mode
    // PermalignGuides alone is enough.
    box.AlignmentGuideOptions().Active = fWorkshopMode == lwDesigning && (s.Guides || s.PermalignGuides);
    box.AlignmentGuideOptions().Permalign = s.PermalignGuides;
    box.GridOptions().SetSizeMm(s.GridSizeMu / 1000.0);
    box.GridOptions().SetOnTop(true);
    box.GridOptions().SetVisible(s.Grid);
    // The view actions follow the settings.
    BeginUpdate();
    const struct {
        QAction* action;
        bool on;
    } views[] = {{actShowGrid, s.Grid},
                 {actShowAlignGuides, s.Guides},
                 {actShowPermalignGuides, s.PermalignGuides},
                 {actShowRulers, s.Rulers},
                 {actShowBuildColours, s.FieldColouring},
                 {actShowFieldOutlines, s.FieldOutline},
                 {actShowLabelColouring, s.LabelColouring},
                 {actShowLabelOutlines, s.LabelOutline},
                 {actLiveUpdateTemplate, s.LiveUpdateTemplate}};
    // Actions can be null here. The surrounding update bracket keeps the ticks from being taken
    // for the user's own clicks.
    for (const auto& v : views)
        if (v.action)
            v.action->setChecked(v.on);
    EndUpdate();
}

// Finds a label, makes it the current one and zooms to it; with no label at all nothing changes.
// The event posted at the end passes into Qt's ownership, so it has to be created with new.
void TfrmWorkshop::ZoomToLabel()
{
    // The first label of the current build in page order, else the top-most
    // label of any build, headers included.
    TDesignBoxItemArray labels;
    // CurrentBuild counts from 1 and GetBuildIndex from 0: when build 2 is current, labels with
    // index 1 match. Hidden labels are left out.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetLabelBricks(*FDesignBox, true))
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->Visible() && l->GetBuildIndex() == CurrentBuild() - 1)
            labels.push_back(i);
    TDesignBoxItemArrayHelper::SortByPosition(labels, TDesignOrientation::doHorz);
    TDesignBoxBaseItem* label = labels.empty() ? TDesignBoxHelper::GetFirstLabelBrick(*FDesignBox, -1, true)
                                               : labels.front();
    if (!label)
        return;
    if (auto* brick = dynamic_cast<TDesignLabelBrick*>(label)) {
        fCurrentBrick = brick;
        EnsureCurrentLabel();
    }
    FDesignBox->ZoomToObjects({label});
    // At the same zoom the canvas reports no change of scale: scroll here too.
    ScrollToZoomedObjects();
    // The zoom controls follow once the canvas has settled.
    QCoreApplication::postEvent(this, new QEvent(RedrawMessage()));
}

// Runs after every scale change and directly from ZoomToLabel. The first test leaves the scroll
// position alone when the zoom was not made to fit objects.
void TfrmWorkshop::ScrollToZoomedObjects()
{
    TDesignBoxWidget& box = *FDesignBox;
    if (!box.ZoomedToObjects() || box.ZoomToList().Count() == 0)
        return;
    // The objects' top-left corner 10 px inside the view.
    const TRect r = box.ZoomToList().UnscaledBoundsRect();
    // The bounds are unscaled, so they are multiplied by the scale first: a left edge of 200 at
    // scale 1.5 gives 300, less 10 is 290. Qt limits the value to the scroll bar's range, which
    // covers objects closer than 10 px to the edge.
    box.horizontalScrollBar()->setValue(int(std::trunc(r.Left * box.Scale())) - 10);
    box.verticalScrollBar()->setValue(int(std::trunc(r.Top * box.Scale())) - 10);
}

// Connects a loaded item to the window's field handlers. Each interface is tested separately, so
// an item may take both sets, one or none.
void TfrmWorkshop::HandleDesignBoxAfterLoadItem(TDesignBoxBaseItem* item)
{
    const TDesignFieldHandlers handlers = FieldHandlers();
    if (auto* v = dynamic_cast<IVirtualText*>(item)) {
        v->SetOnGetText(handlers.GetText);
        v->SetOnSetText(handlers.SetText);
    }
    // A write handler that the item already has is kept, whereas the text handlers above are
    // replaced in any case.
    if (auto* s = dynamic_cast<IStreamableObject*>(item); s && !s->GetWriteToStream())
        s->SetWriteToStream(handlers.WriteToStream);
}
