// The designer's actions and ribbon: the action list made from the
// catalogue (workshop/model/WorkshopActions), the ribbon's pages and tool
// bars, the menus, the start-up texts, and the rules that follow the
// selection (enabling by category, pages by the selected kinds, the
// contextual marker, the data-entry enabling) and the canvas mode.
#include "workshop/frmWorkshop.h"
#include "workshop/frameRibbonBackstagePane.h"

#include "designer/DesignBoxPicture.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "barcodes/BarData.h"
#include "document/JobSet.h"
#include "editing/classDataSources.h"
#include "editing/constants_builds.h"
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/ui/Ribbon.h"
#include "foundation/ui/dlgConfirm.h"
#include "platform/rtl/Format.h"
#include "workshop/WorkshopImages.h"
#include "workshop/model/WorkshopActions.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace workshop;

namespace {

// The range check runs first, so a tag below 0 or at ButtonTagCount and above is refused before it
// is cast to TButtonTagEx. DataEntryContext takes this function as a pointer, which is why it
// keeps no state and gets the lock, GS1 and thermal flags as arguments.
bool tagAllowed(int tag, bool locked, bool gs1, bool thermal)
{
    return tag >= 0 && tag < ButtonTagCount && TButtonTagAuth::isEnabled(TButtonTagEx(tag), locked, gs1, thermal);
}

// An action without the Category property yields an empty string, so it matches none of the
// category names compared in this unit.
QString categoryOf(const QAction* a) { return a->property("Category").toString(); }

// The label that names a control (its buddy), or nullptr.
QLabel* labelOf(QWidget* control)
{
    if (!control || !control->window())
        return nullptr;
    // The whole top-level window is searched, since the label need not share a parent with its
    // control. The first match wins. The window is asked for at call time, so the search also
    // works after the top band has moved to another host window.
    for (QLabel* l : control->window()->findChildren<QLabel*>())
        if (l->buddy() == control)
            return l;
    return nullptr;
}

// bindActionHandlers and initActions both walk this list: the first makes the picture follow the
// toggle, the second sets the starting picture. A name added here must exist in the catalogue, as
// its action is used unchecked. actShowRulers and actShowPrePrint are not in the list and so keep
// their own action picture.
const char* const kViewToggles[] = {"actShowLabelColouring", "actShowBuildColours", "actShowFieldOutlines",
                                    "actShowLabelOutlines",  "actShowAlignGuides",  "actShowPermalignGuides",
                                    "actShowGrid",           "actShowObjectListAuto"};

} // namespace

// --- the action list ---------------------------------------------------------------

void TfrmWorkshop::createActions()
{
    fCommands.Create(this, ActionCatalogue(), false, GroupExclusiveOptional);
    for (QAction* a : fCommands.Actions())
        a->setProperty("ImageIndex", -1);
    // The data entry may host the top band outside this window: the
    // shortcuts must reach it there too.
    for (QAction* a : fCommands.Actions())
        if (!a->shortcut().isEmpty())
            pnlTopBand->addAction(a);
    // The members cache actions looked up by name. layoutRibbonPages and bindActionHandlers use
    // several of them directly, for instance actAddBuild for the build group, so they have to be
    // set before either runs.
    actAddBuild = Action(QStringLiteral("actAddBuild"));
    actDataEntry = Action(QStringLiteral("actDataEntry"));
    actLinkwareLogout = Action(QStringLiteral("actLinkwareLogout"));
    actShowLabelColouring = Action(QStringLiteral("actShowLabelColouring"));
    actShowBuildColours = Action(QStringLiteral("actShowBuildColours"));
    actShowFieldOutlines = Action(QStringLiteral("actShowFieldOutlines"));
    actShowLabelOutlines = Action(QStringLiteral("actShowLabelOutlines"));
    actShowAlignGuides = Action(QStringLiteral("actShowAlignGuides"));
    actShowPermalignGuides = Action(QStringLiteral("actShowPermalignGuides"));
    actShowGrid = Action(QStringLiteral("actShowGrid"));
    actShowObjectListAuto = Action(QStringLiteral("actShowObjectListAuto"));
    actLiveUpdateTemplate = Action(QStringLiteral("actLiveUpdateTemplate"));
    actShowPrePrint = Action(QStringLiteral("actShowPrePrint"));
    actShowRulers = Action(QStringLiteral("actShowRulers"));
    actPagePageLeft = Action(QStringLiteral("actPagePageLeft"));
    actPagePageRight = Action(QStringLiteral("actPagePageRight"));
    actDeleteItems = Action(QStringLiteral("actDeleteItems"));
    actEditCopy = Action(QStringLiteral("actEditCopy"));
    actEditPaste = Action(QStringLiteral("actEditPaste"));
}

QActionGroup* TfrmWorkshop::ActionGroup(int groupIndex) const
{
    return fCommands.Group(groupIndex);
}

plat::TRibbonGroup* TfrmWorkshop::RibbonGroup(const QString& name) const
{
    // Gives nullptr until buildRibbon has made Ribbon1, so callers that may run earlier, or with a
    // name that may have no group, test the result.
    return Ribbon1 ? Ribbon1->Group(name) : nullptr;
}

// The index is kept as a property beside the icon, so the picture in use can be read back from the
// action. createActions starts it at -1, and initActions then gives each action a real index. A
// null action is ignored.
void TfrmWorkshop::setActionImage(QAction* a, int index)
{
    if (!a)
        return;
    a->setProperty("ImageIndex", index);
    a->setIcon(WorkshopImage(index, a->objectName()));
}

// --- the ribbon's layout (made with the window) ----------------------------------------

void TfrmWorkshop::buildRibbon(QWidget* parent)
{
    // The order here matters: the actions must exist before the layout places them, and the pages
    // before Page and RibbonGroup can find them. initMenus depends on this method too, because it
    // uses the actions, the text group and the builds menus made at its end.
    createActions();
    Ribbon1 = new plat::TRibbon(parent);
    Ribbon1->setObjectName(QStringLiteral("Ribbon1"));
    plat::AddRibbonPages(*Ribbon1, RibbonPages(), QStringLiteral("tbDataEntryShow"));
    const auto page = [this](const char* n) { return Ribbon1->Page(QLatin1String(n)); };
    pageDesign = page("pageDesign");
    pageDataEntry = page("pageDataEntry");
    pageTextBarcodeFields = page("pageTextBarcodeFields");
    pageFixedTextBarcodes = page("pageFixedTextBarcodes");
    pageGraphics = page("pageGraphics");
    pageBuild = page("pageBuild");
    pageFindView = page("pageFindView");
    pageObjectProps = page("pageObjectProps");
    pageTextFormat = page("pageTextFormat");
    pageImages = page("pageImages");
    pageBarCodeProperties = page("pageBarCodeProperties");
    pageShapes = page("pageShapes");
    pageDataFieldProps = page("pageDataFieldProps");
    pageSettings = page("pageSettings");
    tbSplits = RibbonGroup(QStringLiteral("tbSplits"));
    tbVerticalSplits = RibbonGroup(QStringLiteral("tbVerticalSplits"));
    layoutRibbonPages();
    bindActionHandlers();
    // Both builds menus start empty. They are made here because the later menu code only hangs
    // them up: mnuBuilds on the buttons of actAddBuild, and mnuDesignerBuilds as a submenu of the
    // canvas menu.
    mnuBuilds = new QMenu(this);
    mnuBuilds->setObjectName(QStringLiteral("mnuBuilds"));
    mnuDesignerBuilds = new QMenu(QStringLiteral("Builds"), this);
    mnuDesignerBuilds->setObjectName(QStringLiteral("mnuDesignerBuilds"));
}

void TfrmWorkshop::layoutRibbonPages()
{
    // The helpers below use the found group without a test, so a group name in this method has to
    // match one declared in RibbonPages(), and an action name has to match the catalogue.
    const auto group = [this](const char* n) { return RibbonGroup(QLatin1String(n)); };
    const auto act = [this](const char* n) { return Action(QLatin1String(n)); };
    const auto large = [&](const char* g, std::initializer_list<const char*> names) {
        for (const char* n : names)
            group(g)->AddLargeAction(act(n));
    };
    const auto small = [&](const char* g, std::initializer_list<const char*> names) {
        for (const char* n : names)
            group(g)->AddSmallAction(act(n));
    };
    // Changes only the buttons that the group holds at the moment of the call. Buttons added
    // afterwards keep their captions, so where this call stands among the small() calls decides
    // which buttons lose their text.
    const auto iconOnly = [&](const char* g) {
        for (QToolButton* b : group(g)->ActionButtons()) {
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setProperty("IconOnly", true);
        }
    };

    // Data Input/Import.
    large("tbImport", {"actImportCSV", "actImportXLSX"});
    small("tbImport", {"actImportCSVGS1", "actImportLinkware", "actLinkwareLogout", "actImportAEMCSV"});
    // The text comes later, from initRibbonCaptions. The fixed width gives word wrap a limit to
    // break at; without one the long hint would ask for far more room on the ribbon.
    lblDataEntryHint = new QLabel(group("tbDataEntryHint"));
    lblDataEntryHint->setObjectName(QStringLiteral("lblDataEntryHint"));
    lblDataEntryHint->setWordWrap(true);
    lblDataEntryHint->setFixedWidth(ScaleForDpi(190));
    group("tbDataEntryHint")->AddWidget(lblDataEntryHint, plat::TRibbonGroup::Rows);
    large("tbDataEntryCreate", {"actSequence", "actRepeatText"});
    large("tbDataTools", {"actCopyData"});
    small("tbSymbols", {"actSymbol", "actESymbol"});
    large("tbDataEntryShow", {"actDataEntry"});

    // Text/Barcode Fields and Fixed Text/Barcodes.
    large("tbAddFields", {"actAddDataField"});
    small("tbAddFields", {"actBarCode128Field", "actBarcode25Field", "actBarCode39Field", "actBarEAN13Field",
                          "actBarEAN8Field", "actQRCodeField", "actDatamatrixField"});
    large("tbConvertField", {"actTextToBarcode"});
    large("tbConvertFixed", {"actTextToBarcode"});
    large("tbAddBarcodes", {"actDrawFixedText", "actBarCode128", "actBarCode2of5", "actBarCode3of9", "actEAN13",
                            "actEAN8", "actQRCode", "actDatamatrix"});

    // Graphics.
    large("tbAddGraphics", {"actAddImage"});
    small("tbAddGraphics", {"actAddLogo", "actAddWarningSymbol"});
    small("tbObjectActions", {"actResetToText", "actDeleteItems"});
    small("tbDrawBasic", {"actRectangle", "actEllipse", "actTriangle", "actPolygon", "actArrow", "actStar",
                          "actDivider", "actLine", "actGrid"});
    large("tbDrawElectrical", {"actThunderbolt", "actGround"});

    // Add/Select Builds: the build buttons, the build box, offset and start row.
    tbBuilds = new QWidget(group("tbBuilds"));
    // Two things go by nearly the same name: the ribbon group found as "tbBuilds" and the member
    // tbBuilds, which is the button row inside it. The row therefore carries the object name
    // tbBuildsButtons, and a lookup by name gives the group or the row accordingly.
    tbBuilds->setObjectName(QStringLiteral("tbBuildsButtons"));
    auto* bl = new QHBoxLayout(tbBuilds);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    group("tbBuilds")->AddLargeWidget(tbBuilds);
    tbBuildControl = group("tbBuildControl");
    group("tbBuildControl")->AddLargeAction(actAddBuild);
    group("tbBuildControl")->AddSmallAction(act("actDeleteBuild"));
    cmbBuilds = new QComboBox();
    cmbBuilds->setObjectName(QStringLiteral("cmbBuilds"));
    cmbBuilds->setMinimumWidth(ScaleForDpi(60));
    group("tbBuildControl")->AddLabeledWidget(new QLabel(QStringLiteral("Build")), cmbBuilds);
    tbOffset = group("tbOffset");
    lblOffset = new QLabel();
    lblOffset->setObjectName(QStringLiteral("lblOffset"));
    cmbOffset = new QComboBox();
    cmbOffset->setObjectName(QStringLiteral("cmbOffset"));
    cmbOffset->setMinimumWidth(ScaleForDpi(120));
    group("tbOffset")->AddWidget(lblOffset);
    group("tbOffset")->AddWidget(cmbOffset);
    group("tbOffset")->SetCaption(QStringLiteral("Offset"));
    tbStartAtRow = group("tbStartAt");
    auto* startAt = new QLabel(QStringLiteral("Start at Position"));
    startAt->setObjectName(QStringLiteral("lblStartAt"));
    cmbStartAtRow = new QComboBox();
    cmbStartAtRow->setObjectName(QStringLiteral("cmbStartAtRow"));
    group("tbStartAt")->AddWidget(startAt);
    group("tbStartAt")->AddWidget(cmbStartAtRow);
    startAt->setBuddy(cmbStartAtRow);
    group("tbStartAt")->SetCaption(QStringLiteral("Start at Position"));
    // QComboBox emits activated for a choice by the user, not for changes made by code. Refilling
    // these boxes or setting their index therefore does not run the two handlers.
    connect(cmbOffset, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbOffsetSelect(); });
    connect(cmbBuilds, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbBuildsChange(); });

    // Find & View.
    large("tbView", {"actFitToWindow"});
    small("tbView", {"actFitToWidth", "actFitToLabel", "actZoomTo100", "actZoomIn", "actZoomOut"});
    SearchBox2 = new QLineEdit();
    SearchBox2->setObjectName(QStringLiteral("SearchBox2"));
    SearchBox2->setMinimumWidth(ScaleForDpi(150));
    group("tbFind")->AddWidget(SearchBox2);
    small("tbFind", {"actGoToLongest", "actGoToShortest"});
    large("tbGotoPage", {"actGoto"});
    small("tbGotoPage", {"actFirstPage", "actPrevPage", "actPagePageLeft", "actLastPage", "actNextPage",
                         "actPagePageRight"});
    group("tbGotoPage")->SetCaption(QStringLiteral("Pages"));
    cmbBuildNav = new QComboBox();
    cmbBuildNav->setObjectName(QStringLiteral("cmbBuildNav"));
    cmbBuildNav->setToolTip(QStringLiteral("Go to a build, or add a new one"));
    group("tbGotoPage")->AddWidget(cmbBuildNav);
    // The build is taken from the item's data and not from its row, so the rows need not match
    // build numbers one to one. Code that fills this box must give its items that data. Choices
    // during an update, and an index of -1, are ignored.
    connect(cmbBuildNav, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (!IsUpdating() && i >= 0)
            cmbBuildNavSelect(cmbBuildNav->itemData(i).toInt());
    });
    small("tbClipboard", {"actEditCopy", "actEditPaste"});
    group("tbClipboard")->SetCaption(QStringLiteral("Clipboard"));

    // Set Size & Position (the size and position edits are the property panel's).
    small("tbAlignRelative", {"actAlignLeftEdges", "actAlignVertCentre", "actAlignRightEdges", "actAlignTopEdges",
                              "actAlignHorzCentre", "actAlignBottomEdges"});
    // Called between the two small() lists on purpose: the six edge and centre buttons become
    // icons, while the two space-equally buttons added next keep their captions.
    iconOnly("tbAlignRelative");
    small("tbAlignRelative", {"actSpaceEquallyHorz", "actSpaceEquallyVert"});
    small("tbAlignAbsolute", {"actLabelLeft", "actLabelVertCentre", "actLabelRight", "actLabelTop",
                              "actLabelHorzCentre", "actLabelBottom"});
    iconOnly("tbAlignAbsolute");
    small("tbSizeToSelection", {"actSizeToWide", "actSizeToNarrow", "actSizeToTall", "actSizeToShort"});
    // The quarter turns sit under the label that says which way they turn.
    lblRotateClockwise = new QLabel();
    lblRotateClockwise->setObjectName(QStringLiteral("lblRotateClockwise"));
    group("tbRotationButtons")->AddWidget(lblRotateClockwise);
    small("tbRotationButtons", {"actRotate_0", "actRotate90", "actRotate180", "actRotate270"});
    // The button is found through its action because it has no name of its own here. Making it the
    // label's buddy ties the caption to the 90 degree turn, and labelOf would return this label
    // for that button.
    for (QToolButton* b : group("tbRotationButtons")->ActionButtons())
        if (b->defaultAction() == act("actRotate90"))
            lblRotateClockwise->setBuddy(b);
    large("tbArrange", {"actArrangeHorz", "actArrangeVert"});
    small("tbLayer", {"actBringToFront", "actBringForward", "actSendBackward", "actSendToBack"});
    small("tbSizeToLabel", {"actSizeToLabelWidth", "actSizeToLabelHeight"});
    small("tbBasicProps", {"actLockAspect"});

    // Text Properties (the font boxes and size edits are the property panel's).
    small("tbTextFormat", {"actBold", "actItalic", "actUnderline", "actStrikeOut", "actAlignLeft", "actAlignCentre",
                           "actAlignRight", "actLayoutTop", "actLayoutMiddle", "actLayoutBottom", "actFontSizeInc",
                           "actFontSizeDec", "actFontColour", "actFontBackgroundColour"});
    iconOnly("tbTextFormat");
    small("tbTextFormat", {"actSetFont", "actResetFont", "actClipToRect"});
    large("tbTextFieldActions", {"actTextToBarcode"});
    for (const char* n : {"tbCopyPasteTextProps", "tbAutoSizeDebug", "tbTextCornerRadius"})
        group(n)->SetCaption(QString());

    // Image Properties.
    small("tbImage", {"actStretchImage", "actCentreImage", "actImageLockAspect"});
    large("tbImage", {"actGraphicSaveToFile"});

    // Barcode Properties (type box, quiet zone and the 2D boxes are the property panel's).
    large("tbBarCodeType", {"actResetToText"});
    // The button sits in a container of its own so that EnableActionsForSelection can show or hide
    // it through tbTextBelowCntnr without touching the visibility of actTextBelow itself.
    tbTextBelowCntnr = new QWidget();
    tbTextBelowCntnr->setObjectName(QStringLiteral("tbTextBelowCntnr"));
    auto* tbl = new QHBoxLayout(tbTextBelowCntnr);
    tbl->setContentsMargins(0, 0, 0, 0);
    auto* textBelow = new QToolButton(tbTextBelowCntnr);
    textBelow->setDefaultAction(act("actTextBelow"));
    textBelow->setAutoRaise(true);
    textBelow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbl->addWidget(textBelow);
    group("tbBarCodeProps")->AddWidget(tbTextBelowCntnr);
    small("tbBarCodeProps", {"actCutInText"});
    small("tb2DProps", {"actBarCodeLeft", "actBarCodeCentre", "actBarCodeRight"});
    large("tbDataMatrixProps", {"actDataMatrixOptions"});

    // Shape Properties (style boxes, colour buttons and the shapes' edits are the property panel's).
    small("tbFill", {"actBrushColour"});
    small("tbOutline", {"actPenColour"});
    // The rectangle is only the starting action. When shapes are selected,
    // EnableActionsForSelection may put another draw action on this button, so code must not
    // assume that it still stands for the rectangle. The pointer is kept for that swap and for
    // hanging mnuDraw on it.
    btnDrawShape = group("tbShapeCreate")->AddLargeAction(act("actRectangle"));
    btnDrawShape->setObjectName(QStringLiteral("btnDrawShape"));
    small("tbPolygonProps", {"actPolyStretch"});

    // Options.
    small("tbDesignSettings", {"actShowLabelColouring", "actShowBuildColours", "actShowFieldOutlines",
                               "actShowLabelOutlines", "actColourOptions", "actGlobalFont"});
    small("tbDesignerSettings", {"actShowAlignGuides", "actShowPermalignGuides", "actShowGrid",
                                 "actShowObjectListAuto", "actShowRulers"});
    lblUnderlineCaption = new QLabel();
    lblUnderlineCaption->setObjectName(QStringLiteral("lblUnderlineCaption"));
    group("tbTextMods")->AddWidget(lblUnderlineCaption);
    small("tbTextMods", {"actUnderline6", "actUnderline8", "actUnderline9"});
    iconOnly("tbTextMods");
    small("tbTextMods", {"actSlashZero"});
    small("tbLabelView", {"actShowPrePrint", "actLiveUpdateTemplate"});
    group("tbMeasurementUnits")->SetCaption(QStringLiteral("Measurement Units"));

    // The header's buttons show their actions' pictures only.
    const auto header = [this](QToolButton* b, const char* n) {
        // With a default action the button takes over its icon, enabled state and check state, and
        // a click triggers the action. The header buttons therefore need no handlers of their own,
        // but they must have been created before the ribbon is laid out.
        b->setDefaultAction(Action(QLatin1String(n)));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    header(spdSave, "actSave");
    header(spdPrint, "actPrint");
    header(spdHelp, "actHelp");
    header(spdClose, "actClose");
    header(spdDataEntry, "actDataEntry");
}

// --- handlers that exist already ---------------------------------------------------------
// The others come with their commands; each binds itself to Action(name).

void TfrmWorkshop::bindActionHandlers()
{
    // Handlers may take the bool of triggered or leave it out, as Qt accepts a functor with fewer
    // arguments than the signal. The window is the context object, so the connections end with it.
    const auto on = [this](const char* n, auto f) { connect(Action(QLatin1String(n)), &QAction::triggered, this, f); };
    on("actSave", [this] { actSaveExecute(); });
    on("actPrint", [this] { PrintJob(); });
    on("actSaveDesign", [this] { SaveLabelDesign(); });
    on("actClose", [this] { CloseHostForm(); });
    // The limit is tested at the click, whatever the enabled state says. With BuildCount() already
    // equal to MaxBuildCount() the command does nothing.
    on("actAddBuild", [this] {
        if (BuildCount() < TBuildConstants::MaxBuildCount())
            AddBuild();
    });
    // Not a toggle of its own: the data entry's visibility decides its state.
    on("actDataEntry", [this](bool checked) {
        // Qt flips a checkable action before it emits triggered. If the action was checked, the
        // click makes it unchecked and passes false, and setChecked(true) puts the old state back
        // before spdDataEntryClick decides. setChecked emits toggled but not triggered, so this
        // handler does not call itself.
        actDataEntry->setChecked(!checked);
        spdDataEntryClick();
    });
    // Zoom, pages, find, view toggles and the data commands bind themselves.
    bindViewCommands();
    bindClipboardCommands();
    // The remaining data-entry actions share one route through DataEntryActionExecute, which tells
    // them apart by their Tag. actDataEntry already has its handler above, and actCopyData is left
    // out so that this route does not run for it as well.
    for (QAction* a : fCommands.Actions())
        if (categoryOf(a) == QLatin1String("DataEntry") && a != actDataEntry &&
            a->objectName() != QLatin1String("actCopyData"))
            connect(a, &QAction::triggered, this, [this, a] { DataEntryActionExecute(a); });

    // One lambda serves eight settings by taking a pointer to the bool member. It listens to
    // toggled, which also fires when code sets the check state, so the IsUpdating test is what
    // keeps a load of the settings inside BeginUpdate from being written back and applied again.
    const auto bindSetting = [this](QAction* a, bool TWorkshopSettings::*flag) {
        connect(a, &QAction::toggled, this, [this, flag](bool v) {
            if (IsUpdating())
                return;
            (*fSettings).*flag = v;
            ApplyViewSettings();
        });
    };
    bindSetting(actShowLabelColouring, &TWorkshopSettings::LabelColouring);
    bindSetting(actShowBuildColours, &TWorkshopSettings::FieldColouring);
    bindSetting(actShowFieldOutlines, &TWorkshopSettings::FieldOutline);
    bindSetting(actShowLabelOutlines, &TWorkshopSettings::LabelOutline);
    bindSetting(actShowAlignGuides, &TWorkshopSettings::Guides);
    bindSetting(actShowPermalignGuides, &TWorkshopSettings::PermalignGuides);
    bindSetting(actShowGrid, &TWorkshopSettings::Grid);
    bindSetting(actShowRulers, &TWorkshopSettings::Rulers);
    // This option goes through a setter of the settings object and not through bindSetting, so a
    // change of it does not call ApplyViewSettings.
    connect(actShowObjectListAuto, &QAction::toggled, this, [this](bool v) {
        if (!IsUpdating())
            fSettings->SetObjectListAutoOpen(v);
    });
    connect(actShowPrePrint, &QAction::toggled, this, [this](bool v) {
        if (!IsUpdating())
            SetPrePrintVisible(v);
    });
    // The view toggles show their state in their picture.
    for (const char* n : kViewToggles) {
        // No IsUpdating test here, unlike the setting handlers: the picture has to follow the
        // check state even when code changes it during an update, or the icon and the state would
        // drift apart.
        QAction* a = Action(QLatin1String(n));
        connect(a, &QAction::toggled, this, [this, a](bool v) { setActionImage(a, v ? imgToggleOn : imgToggleOff); });
    }
    // The pictures of these marks come in pairs, the unchecked one at the base index and the
    // checked one right after it. A checked actUnderline6 thus shows imgUnderline6 + 1, and the
    // pairs must stay adjacent in the image list. The capture "base = base" copies the structured
    // binding, which older C++ standards do not let a lambda capture by name.
    for (const auto& [n, base] : {std::pair{"actUnderline6", imgUnderline6}, std::pair{"actUnderline8", imgUnderline8},
                                  std::pair{"actUnderline9", imgUnderline9}, std::pair{"actSlashZero", imgSlashZero}}) {
        QAction* a = Action(QLatin1String(n));
        connect(a, &QAction::toggled, this, [this, a, base = base](bool v) { setActionImage(a, base + (v ? 1 : 0)); });
    }
    for (const char* n : {"actLockAspect", "actImageLockAspect"}) {
        QAction* a = Action(QLatin1String(n));
        connect(a, &QAction::toggled, this, [this, a](bool v) { setActionImage(a, v ? imgLocked : imgUnlocked); });
    }
    // A page change by the user brings the canvas back to design mode. Changes made by
    // ShowRibbonPagesForSelection and initRibbon happen inside BeginUpdate and are skipped, so
    // that following the selection does not reset the mode. The null test covers the time before
    // the canvas is made, and the guard spans the whole mode change until the handler returns.
    Ribbon1->OnPageChanged = [this](plat::TRibbonPage*) {
        if (!FDesignBox || IsUpdating())
            return;
        TDesignBoxUpdateGuard update(*FDesignBox);
        EnterDesignMode();
    };
}

// --- start-up ----------------------------------------------------------------------------

void TfrmWorkshop::initActions()
{
    // Operation codes of the data-entry actions and shape kinds of the draw actions.
    for (const TWorkshopActionDef& d : ActionCatalogue())
        if (d.category() == QLatin1String("DataEntry"))
            Action(d.name())->setProperty("Tag", d.Tag);
    // The shape kind becomes the action's Tag, counting from 0 up to ShapeKindCount - 1. A kind
    // for which no action is found is passed over.
    for (int k = 0; k < ShapeKindCount; ++k)
        if (QAction* a = Action(DrawActionOfShapeKind(k)))
            a->setProperty("Tag", k);
    // Every action's own picture, then the pictures with a meaning.
    for (size_t i = 0; i < fCommands.Actions().size(); ++i)
        setActionImage(fCommands.Actions()[i], imgActionBase + int(i));
    // Must follow the loop above, which numbers pictures by position: the third action gets
    // imgActionBase + 2. For the view toggles that picture is replaced here by the on or off one.
    // Since the numbering depends on the order of the catalogue's actions, inserting an action
    // shifts the indexes of those behind it.
    for (const char* n : kViewToggles) {
        QAction* a = Action(QLatin1String(n));
        setActionImage(a, a->isChecked() ? imgToggleOn : imgToggleOff);
    }
    // Captions and hints as the catalogue gives them.
    fCommands.ApplyTexts(ActionCatalogue(), [](QAction* a, const QString& hint) { SetActionHint(a, nullptr, hint); });
    // The texts from here on are special cases and have to be set after ApplyTexts, which would
    // otherwise put the catalogue's wording back. Without a current job the plain caption stays.
    TJobSet* job = CurrentJob();
    if (job && job->GetThermal())
        actShowLabelColouring->setText(QStringLiteral("Show label colour?"));
    SetActionHint(Action(QStringLiteral("actResetFont")), nullptr,
                  plat::Format(QStringLiteral("Reset the selected objects to the default typeface of %s"),
                               BarcodeDefaultFont().Name));
    // The step is read once and written into the hint, so a step of 10 gives "Jump 10 pages
    // forward". If sbPages gets another page step later, both hints have to be set again.
    SetActionHint(actPagePageRight, nullptr, plat::Format(QStringLiteral("Jump %d pages forward"), sbPages->pageStep()));
    SetActionHint(actPagePageLeft, nullptr,
                  plat::Format(QStringLiteral("Jump %d pages backwards"), sbPages->pageStep()));
    btnScale->setText(QStringLiteral("100%"));
    // Nothing is selected at the start, so there is nothing to delete. EnableActionsForSelection
    // sets the state again once the selection is evaluated.
    actDeleteItems->setEnabled(false);
    // The alignment actions: the hint of their tag (the two space-equally
    // ones carry tag 0); their ribbon buttons show no caption.
    for (QAction* a : fCommands.Actions())
        if (categoryOf(a) == QLatin1String("Align")) {
            const int tag = a->property("Tag").toInt();
            SetActionHint(a, nullptr, AlignHint(tag));
        }
    // The tags do not follow the order of the buttons: left is 0, right is 1 and centre is 2. Code
    // that reads them must use these values and not the position in the toolbar.
    Action(QStringLiteral("actAlignLeft"))->setProperty("Tag", 0);
    Action(QStringLiteral("actAlignCentre"))->setProperty("Tag", 2);
    Action(QStringLiteral("actAlignRight"))->setProperty("Tag", 1);
    // The global character marks read the print record.
    lblUnderlineCaption->setText(QStringLiteral("Underline") + QStringLiteral(":"));
    const TPrnRec& rec = PrnRec();
    // The marks are loaded inside an update, so handlers that test IsUpdating can tell this from a
    // click by the user.
    BeginUpdate();
    const struct {
        const char* name;
        bool checked;
        int image;
    } marks[] = {{"actUnderline6", rec.Underline6, imgUnderline6}, {"actUnderline8", rec.Underline8, imgUnderline8},
                 {"actUnderline9", rec.Underline9, imgUnderline9}, {"actSlashZero", rec.SubZero, imgSlashZero}};
    // A tag above 0 names the character in the hint, so a tag of 6 gives "Underline the 6
    // character"; an action without such a tag keeps the hint it has. The picture is set
    // explicitly because toggled stays silent when the new state equals the old one: a mark that
    // was unchecked and stays unchecked would otherwise keep its general action picture.
    for (const auto& m : marks) {
        QAction* a = Action(QLatin1String(m.name));
        const int tag = a->property("Tag").toInt();
        if (tag > 0)
            SetActionHint(a, nullptr, plat::Format(QStringLiteral("Underline the %d character"), tag));
        a->setChecked(m.checked);
        setActionImage(a, m.image + (m.checked ? 1 : 0));
    }
    // No toggle happens here, so the handlers from bindActionHandlers do not run, and the starting
    // lock picture has to be chosen from the present state.
    for (const char* n : {"actLockAspect", "actImageLockAspect"}) {
        QAction* a = Action(QLatin1String(n));
        setActionImage(a, a->isChecked() ? imgLocked : imgUnlocked);
    }
    EndUpdate();
    pnlNonPrintingWarning->setText(QStringLiteral("This is a non-printing page. Please add some data to print this page."));
    // Replaces the text that layoutRibbonPages gave the label. The label has no member, so it is
    // found by its object name, and that name has to stay the same in both places.
    if (auto* startAt = Control<QLabel>(QStringLiteral("lblStartAt")))
        startAt->setText(QStringLiteral("Start at Line"));
    applyDataEntryEnablingAtStart();
}

void TfrmWorkshop::initMenus()
{
    const auto act = [this](const char* n) { return Action(QLatin1String(n)); };
    // An empty name in a list stands for a separator. The menus hold the same QAction objects as
    // the ribbon, so enabling, checking and renaming a command shows in both without further code.
    const auto fill = [&](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!*n)
                m->addSeparator();
            else
                m->addAction(act(n));
    };
    mnuDesigner = new QMenu(this);
    mnuDesigner->setObjectName(QStringLiteral("mnuDesigner"));
    const auto sub = [&](const QString& caption, std::initializer_list<const char*> names) {
        QMenu* m = mnuDesigner->addMenu(caption);
        fill(m, names);
        return m;
    };
    QMenu* data = sub(QStringLiteral("Data Input/Import"),
                      {"actSequence", "actRepeatText", "", "actImportCSV", "actImportXLSX", "actImportLinkware",
                       "actImportAEMCSV", "", "actSymbol", "actESymbol", "", "actCopyData"});
    // This entry belongs to the menu and is not in the catalogue, so the enabling rules that walk
    // fCommands do not reach it. That is why its state is worked out each time the submenu is
    // about to show.
    QAction* repeatLast = data->addAction(QStringLiteral("Repeat Last Line"));
    repeatLast->setObjectName(QStringLiteral("mnuRepeatLastLine"));
    connect(repeatLast, &QAction::triggered, this, [this] { actRepeatLastLineExecute(); });
    // Enabled only while there is a current field.
    connect(data, &QMenu::aboutToShow, this, [this, repeatLast] { repeatLast->setEnabled(CurrentBaseField() != nullptr); });
    sub(QStringLiteral("Text/Barcode Fields"),
        {"actAddDataField", "", "actBarCode128Field", "actBarcode25Field", "actBarCode39Field", "actBarEAN13Field",
         "actBarEAN8Field", "actQRCodeField", "actDatamatrixField", "", "actTextToBarcode"});
    sub(QStringLiteral("Fixed Text/Barcodes"),
        {"actDrawFixedText", "", "actBarCode128", "actBarCode2of5", "actBarCode3of9", "actEAN13", "actEAN8",
         "actQRCode", "actDatamatrix", "", "actTextToBarcode"});
    sub(QStringLiteral("Graphics"),
        {"actAddImage", "actAddLogo", "actAddWarningSymbol", "", "actRectangle", "actEllipse", "actPolygon",
         "actTriangle", "actArrow", "actLine", "actStar", "actDivider", "actThunderbolt", "actGround"});
    mnuDesignerBuilds->setTitle(QStringLiteral("Add/Select Builds"));
    mnuDesigner->addMenu(mnuDesignerBuilds);
    sub(QStringLiteral("Arrange"), {"actArrangeVert", "actArrangeHorz"});
    // The alignment items carry menu captions of their own.
    const auto captioned = [&](const QString& caption, const std::vector<std::pair<const char*, QString>>& items) {
        QMenu* m = mnuDesigner->addMenu(caption);
        for (const auto& [n, text] : items) {
            // A QAction has one text, so a caption that differs from the ribbon's needs a second
            // action. It passes its click on to the real action, which keeps a single handler for
            // the command, and copies that action's enabled state.
            QAction* item = m->addAction(text);
            QAction* a = act(n);
            connect(item, &QAction::triggered, a, &QAction::trigger);
            connect(a, &QAction::enabledChanged, item, &QAction::setEnabled);
            // enabledChanged reports later changes only, so the present state has to be copied
            // once when the item is made.
            item->setEnabled(a->isEnabled());
        }
    };
    captioned(QStringLiteral("Align to Label"),
              {{"actLabelLeft", QStringLiteral("Left")}, {"actLabelVertCentre", QStringLiteral("Vertical Centre")},
               {"actLabelRight", QStringLiteral("Right")}, {"actLabelTop", QStringLiteral("Top")},
               {"actLabelHorzCentre", QStringLiteral("Horizontal Centre")},
               {"actLabelBottom", QStringLiteral("Bottom")}});
    captioned(QStringLiteral("Align Selection"),
              {{"actAlignLeftEdges", QStringLiteral("Left edges")},
               {"actAlignVertCentre", QStringLiteral("Vertical Centres")},
               {"actAlignRightEdges", QStringLiteral("Right edges")},
               {"actAlignTopEdges", QStringLiteral("Top edges")},
               {"actAlignHorzCentre", QStringLiteral("Horz centres")},
               {"actAlignBottomEdges", QStringLiteral("Bottom edges")}});
    sub(QStringLiteral("Adjust spacing"), {"actSpaceEquallyHorz", "actSpaceEquallyVert"});
    sub(QStringLiteral("Size To"), {"actSizeToWide", "actSizeToNarrow", "actSizeToLabelWidth", "actSizeToTall",
                                    "actSizeToShort", "actSizeToLabelHeight"});
    mnuDesigner->addSeparator();
    sub(QStringLiteral("Edit"), {"actEditCopy", "actEditPaste"});
    sub(QStringLiteral("Layers"), {"actBringToFront", "actBringForward", "actSendBackward", "actSendToBack"});
    mnuDesigner->addSeparator();
    sub(QStringLiteral("View"), {"actZoomTo100", "actFitToWindow", "actFitToWidth", "actFitToLabel"});
    mnuDesigner->addSeparator();
    mnuDesigner->addAction(actDeleteItems);
    mnuDesigner->addSeparator();
    // Its own entry: shown for one picture only, while the Images page keeps
    // the action's button.
    QAction* saveImage = mnuDesigner->addAction(act("actGraphicSaveToFile")->text());
    // mnuDesignerPopup finds the entry by this name to show or hide it. Text and icon are copied
    // once, so a later change to those of actGraphicSaveToFile does not reach this entry. The
    // visibility is separate from the action's, which is what lets the ribbon button stay.
    saveImage->setObjectName(QStringLiteral("mnuGraphicSaveToFile"));
    saveImage->setIcon(act("actGraphicSaveToFile")->icon());
    connect(saveImage, &QAction::triggered, act("actGraphicSaveToFile"), &QAction::trigger);
    connect(act("actGraphicSaveToFile"), &QAction::enabledChanged, saveImage, &QAction::setEnabled);

    // The drop-down menus of the ribbon's buttons.
    const auto dropDown = [&](QMenu*& m, const char* name, std::initializer_list<const char*> names) {
        // The menu is taken by reference so that the member pointer itself is filled.
        // hangDropDownMenus reads mnuDraw, mnuSymbols and mnuLinkware afterwards and would hang
        // null menus if it ran before these calls.
        m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        fill(m, names);
    };
    dropDown(mnuDraw, "mnuDraw",
             {"actDrawFixedText", "actRectangle", "actEllipse", "actTriangle", "actPolygon", "actArrow", "actStar",
              "actDivider", "actLine", "actGrid", "actThunderbolt", "actGround"});
    dropDown(mnuTextAutoSize, "mnuTextAutoSize", {"actFontAutoSize", "", "actStretchToBorders"});
    // "No auto-size" reads "Auto Size Font Off" in this menu.
    QAction* autoOff = new QAction(QStringLiteral("Auto Size Font Off"), mnuTextAutoSize);
    QAction* noAuto = act("actNoTextAutosize");
    autoOff->setCheckable(true);
    autoOff->setChecked(noAuto->isChecked());
    connect(autoOff, &QAction::triggered, noAuto, [noAuto] { noAuto->setChecked(true); noAuto->trigger(); });
    // Keeps the entry in step when the text options change elsewhere. It cannot loop back, because
    // the entry acts on triggered, and setChecked does not emit that signal.
    connect(noAuto, &QAction::toggled, autoOff, &QAction::setChecked);
    // At this moment the menu holds the font auto-size action at 0, a separator at 1 and
    // stretch-to-borders at 2. Inserting before index 1 puts the entry above the separator, right
    // below the font auto-size action. Changing the list passed to dropDown means checking this
    // index again.
    mnuTextAutoSize->insertAction(mnuTextAutoSize->actions().at(1), autoOff);
    dropDown(mnuTextBackground, "mnuTextBackground", {"actTBSTextOnly", "actTBSFull", "", "actTBSNone"});
    dropDown(mnuTextCase, "mnuTextCase", {"actCaseNormal", "", "actCaseUpper", "actCaseLower"});
    dropDown(mnuSymbols, "mnuSymbols", {"actSymbol", "actESymbol"});
    dropDown(mnuLinkware, "mnuLinkware", {"actImportLinkware", "actLinkwareLogout"});
    mnuBarcodes = new QMenu(this);
    mnuBarcodes->setObjectName(QStringLiteral("mnuBarcodes"));
    // The drop-downs sit on the text page's buttons.
    plat::TRibbonGroup* text = RibbonGroup(QStringLiteral("tbTextFormat"));
    // These buttons have no command of their own, so InstantPopup opens the menu from the whole
    // button. The ones treated by hangDropDownMenus differ: their face runs a command and only the
    // arrow opens the menu.
    const auto menuButton = [&](const QString& caption, QMenu* m, const QString& name) {
        auto* b = new QToolButton();
        b->setObjectName(name);
        b->setText(caption);
        b->setMenu(m);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setAutoRaise(true);
        text->AddWidget(b);
        return b;
    };
    menuButton(QStringLiteral("Auto Size"), mnuTextAutoSize, QStringLiteral("btnTextAutoSize"));
    menuButton(QStringLiteral("Background"), mnuTextBackground, QStringLiteral("btnTextbackground"));
    menuButton(QStringLiteral("Text Case"), mnuTextCase, QStringLiteral("btnTextCase"));
    // Has to stay at the end, since it hangs the drop-down menus and mnuBarcodes, which are all
    // created above.
    hangDropDownMenus();
}

namespace {

// The shared barcode menu learns which kind of button opened it (1 add,
// 2 convert) as the button's arrow is pressed, before the menu shows.
class TMenuTagFilter : public QObject {
public:
    // One filter serves all the barcode buttons, with the watched object telling which one was
    // pressed. The filter does not own the menu; its own lifetime is tied to the parent.
    TMenuTagFilter(QMenu* menu, QObject* parent) : QObject(parent), fMenu(menu) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Key presses are watched as well, because the menu can be opened from the keyboard. The
        // tag is copied at each press, so a tag left by the button used before does not survive
        // into the next opening.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
            fMenu->setProperty("Tag", watched->property("MenuTag"));
        // Returning false lets the event go on to the button, which still has to run its command
        // or open the menu.
        return false;
    }

private:
    QMenu* fMenu;
};

} // namespace

void TfrmWorkshop::hangDropDownMenus()
{
    // Walks the pages in order and compares default actions, because one command can have several
    // buttons: actTextToBarcode was placed in three groups. The result is a snapshot, so buttons
    // have to be on the ribbon before the call. An unknown action gives an empty list.
    const auto buttonsOf = [this](const char* action) {
        std::vector<QToolButton*> r;
        QAction* a = Action(QLatin1String(action));
        for (int i = 0; a && i < Ribbon1->PageCount(); ++i)
            for (plat::TRibbonGroup* g : Ribbon1->PageAt(i)->Groups())
                for (QToolButton* b : g->ActionButtons())
                    if (b->defaultAction() == a)
                        r.push_back(b);
        return r;
    };
    // MenuButtonPopup splits the button: the face still runs the default action, and the arrow
    // opens the menu.
    const auto hang = [](QToolButton* b, QMenu* m) {
        b->setMenu(m);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    };
    // "Add Fixed Barcode…" adds from the shared menu; the conversion buttons
    // convert from it.
    if (plat::TRibbonGroup* g = RibbonGroup(QStringLiteral("tbAddBarcodes"))) {
        // This button is added here and not in layoutRibbonPages. It must exist before barcodeMenu
        // looks for the buttons of actAddBarCode below, or the add menu would have no button to
        // hang on.
        QToolButton* add = g->AddLargeAction(Action(QStringLiteral("actAddBarCode")));
        add->setObjectName(QStringLiteral("btnAddBarCode"));
    }
    auto* tagFilter = new TMenuTagFilter(mnuBarcodes, this);
    const auto barcodeMenu = [&](const char* action, int tag, const QString& firstName) {
        bool first = true;
        // Only the first button found can receive the given name, and only if it has none yet. For
        // the conversion command, btnConvertToBarcode is thus the button on the earliest page that
        // has one, and the others get the menu and tag but stay unnamed.
        for (QToolButton* b : buttonsOf(action)) {
            hang(b, mnuBarcodes);
            b->setProperty("MenuTag", tag);
            b->installEventFilter(tagFilter);
            if (first && !firstName.isEmpty() && b->objectName().isEmpty())
                b->setObjectName(firstName);
            first = false;
        }
    };
    // The fixed barcodes' own buttons keep one click each: the add menu hangs
    // on "Add Fixed Barcode…" beside them, so the page still fits 1024 px.
    barcodeMenu("actAddBarCode", 1, QString());
    barcodeMenu("actTextToBarcode", 2, QStringLiteral("btnConvertToBarcode"));
    // The other drop-downs sit on the buttons of their first command.
    for (QToolButton* b : {btnDrawShape})
        hang(b, mnuDraw);
    // These menus go to whichever buttons carry the command. The draw button above is handed over
    // by pointer instead, because its starting action actRectangle also has a small button in
    // tbDrawBasic, and a search by action would hang mnuDraw there too.
    for (const auto& [action, menu] : {std::pair{"actSymbol", mnuSymbols}, std::pair{"actImportLinkware", mnuLinkware},
                                       std::pair{"actAddBuild", mnuBuilds}})
        for (QToolButton* b : buttonsOf(action))
            hang(b, menu);
}

void TfrmWorkshop::initRibbonCaptions()
{
    // Belongs after initActions: the hints set below replace catalogue hints, and applying the
    // catalogue afterwards would overwrite them. It also needs the labels that layoutRibbonPages
    // creates.
    plat::ApplyRibbonCaptions(*Ribbon1, RibbonPages(), ToolbarCaptions());
    SetActionHint(Action(QStringLiteral("actPolyStretch")), nullptr,
                  QStringLiteral("Toggle maintaining a 1:1 aspect ratio of the selected shapes"));
    // The quarter turns say what they do.
    for (const char* n : {"actRotate_0", "actRotate90", "actRotate180", "actRotate270"})
        if (QAction* a = Action(QLatin1String(n)))
            SetActionHint(a, nullptr,
                          plat::Format(QStringLiteral("Rotate the selected objects %d°"), a->property("Tag").toInt()));
    // Together with the loop above this completes the wording: an action with tag 90 reads "Rotate
    // the selected objects 90°", and this label adds the direction, which the hints leave out.
    lblRotateClockwise->setText(QStringLiteral("Rotate Clockwise"));
    lblDataEntryHint->setText(
        QStringLiteral("Select a text or barcode data field in the designer before using the data entry functions"));
}

void TfrmWorkshop::initRibbon()
{
    // The update spans the whole set-up because OnPageChanged would otherwise take the first
    // SetActivePage for a click by the user and enter design mode.
    BeginUpdate();
    // The file pane (the ribbon's backstage), over the client area.
    if (!fBackstage) {
        // The pane is made once, and the connections to the file button and the tab bar stand in
        // the same block, so a second pass would not connect them again. The pane does no work
        // itself here: its requests are passed on to the window's print, close and save methods.
        fBackstage = new TframeRibbonBackstagePane(this);
        fBackstage->hide();
        fBackstage->OnPrintJob = [this](QObject*) { PrintRequest(); };
        fBackstage->onBackStageClose = [this](QObject*) { CloseRequest(); };
        fBackstage->onSave = [this](QObject*, int kind) { SaveRequest(kind); };
        connect(Ribbon1->FileButton(), &QToolButton::clicked, this, [this] { ribbonFileButtonClick(); });
        // tabBarClicked also fires for the tab that is already current, where a change signal
        // would stay silent. A hidden page area therefore comes back whichever tab is clicked.
        connect(Ribbon1->TabBar(), &QTabBar::tabBarClicked, this, [this](int) { Ribbon1->Stack()->show(); });
    }
    Action(QStringLiteral("actClose"))->setText(QStringLiteral("Close"));
    // The height follows the tab bar, less a small gap: with a size hint of 30 and no scaling the
    // button is 28 high. Both figures go through the window's scaling or the style, so fixed
    // pixels should not be put here.
    Ribbon1->FileButton()->setFixedSize(ScaleForDpi(45), Ribbon1->TabBar()->sizeHint().height() - ScaleForDpi(2));
    Ribbon1->FileButton()->setContentsMargins(0, ScaleForDpi(4), 0, 0);
    plat::ShowStartingPages(*Ribbon1);
    // A default page other than Design means that the Design page stays hidden.
    // ShowRibbonPagesForSelection repeats this test, because its rules for the selection may
    // switch the page on again.
    if (fDefaultPage && fDefaultPage != pageDesign)
        Ribbon1->SetPageVisible(pageDesign, false);
    // Follows the visibility settings above, so the page made current is chosen after Design may
    // have been hidden. Without a default page the first page is taken.
    Ribbon1->SetActivePage(fDefaultPage ? fDefaultPage : Ribbon1->PageAt(0));
    for (const QString& n : ToolbarsHiddenAtStart())
        if (plat::TRibbonGroup* g = RibbonGroup(n))
            g->hide();
    plat::HideEmptyToolbars(*Ribbon1);
    Ribbon1->UpdateContextualMarker(QString());
    // The canvas is made after the menus: its pop-up menu is bound here.
    FDesignBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FDesignBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The right press selected the item under the pointer, but its
        // release goes to the menu: the selection is taken now, so that the
        // menu's commands act on that item.
        const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
        // An empty selection is reported as such, so a right click on bare canvas also updates the
        // window. Otherwise the first selected item is passed to SelectItem, with fDontChangeFocus
        // set for just that call; it has to be cleared again before the menu opens.
        if (selected.empty()) {
            NothingSelected();
        } else {
            fDontChangeFocus = true;
            SelectItem(selected.front(), false);
            fDontChangeFocus = false;
        }
        // The entries must be prepared first, because popup shows the menu and returns at once.
        // The signal gives a point in the canvas's own coordinates, while popup expects screen
        // coordinates.
        mnuDesignerPopup();
        mnuDesigner->popup(FDesignBox->mapToGlobal(at));
    });
    EndUpdate();
}

void TfrmWorkshop::mnuDesignerPopup()
{
    // Asked afresh at each opening, since the clipboard can change while the selection stays the
    // same. The action is shared, so its ribbon button changes state as well.
    Action(QStringLiteral("actEditPaste"))->setEnabled(FDesignBox->ClipboardValid());
    // "Save Image…" for one picture only; the Images page shows it for pictures.
    const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    // The size test comes first, so front() is not called on an empty selection. One picture shows
    // the entry; two pictures, or one item of another kind, hide it.
    const bool picture = selected.size() == 1 && dynamic_cast<TDesignBoxItemBaseGraphic*>(selected.front());
    if (auto* entry = mnuDesigner->findChild<QAction*>(QStringLiteral("mnuGraphicSaveToFile")))
        entry->setVisible(picture);
}

// --- the rules that follow the selection --------------------------------------------------

void TfrmWorkshop::EnableActionsForSelection(const TDesignBoxItemArray& items)
{
    // The selection is first reduced to a set of traits, and the rules then work on those and not
    // on the canvas items. The same scan feeds ShowRibbonPagesForSelection, so pages and commands
    // are judged by the same facts.
    const TSelectionTraits t = ScanSelection(items, fCurrentBrick != nullptr, FDesignBox->ClipboardValid(), CurrentJob());
    // The states are passed to the rules by position: entry i of current and of e.Enabled belongs
    // to action i of fCommands. The list must not change its order or length between building the
    // vector and applying the result.
    std::vector<bool> current;
    current.reserve(fCommands.Actions().size());
    for (QAction* a : fCommands.Actions())
        current.push_back(a->isEnabled());
    const TEnabling e = EnablingForSelection(t, current);
    for (size_t i = 0; i < fCommands.Actions().size(); ++i)
        fCommands.Actions()[i]->setEnabled(e.Enabled[i]);
    // With nothing selected these controls keep their last state, and there is no first item to
    // read the barcode properties from. DrawShapeAction is optional, so the draw button changes
    // only when the rules name a shape. The controls in EnabledControls are only switched on here,
    // not off.
    if (!t.Empty()) {
        tbTextBelowCntnr->setVisible(e.TextBelowVisible);
        if (e.DrawShapeAction)
            btnDrawShape->setDefaultAction(Action(*e.DrawShapeAction));
        if (auto* counters = Control<QWidget>(QStringLiteral("cmbCounterList")))
            counters->setEnabled(e.CounterListEnabled);
        for (const QString& n : e.EnabledControls)
            if (auto* w = Control<QWidget>(n))
                w->setEnabled(true);
        RefreshBarcodeProperties(items.front());
    }
    // The category rule enables every data-entry command; the data entry's
    // own rules (lock, printer, wheels) have the last word.
    UpdateActionStates();
}

void TfrmWorkshop::ShowRibbonPagesForSelection(const TDesignBoxItemArray& items, bool switchPage)
{
    const TSelectionTraits t = ScanSelection(items, fCurrentBrick != nullptr, FDesignBox->ClipboardValid(), CurrentJob());
    // The present state of the pages is collected by name and handed to RibbonForSelection, so the
    // rules can take it into account without touching the widgets. What they return is applied
    // below in one go.
    std::map<QString, bool> visible, enabled;
    for (int i = 0; i < Ribbon1->PageCount(); ++i) {
        plat::TRibbonPage* p = Ribbon1->PageAt(i);
        visible[p->objectName()] = Ribbon1->PageVisible(p);
        enabled[p->objectName()] = Ribbon1->PageEnabled(p);
    }
    const QString active = Ribbon1->ActivePage() ? Ribbon1->ActivePage()->objectName() : QString();
    const TRibbonShowing s = RibbonForSelection(t, active, switchPage, visible, enabled);
    // Marks the page changes below as made by code, so OnPageChanged does not answer them with
    // EnterDesignMode.
    BeginUpdate();
    // Make the target current first: hiding the active tab would move the
    // bar to a neighbour of its own choosing.
    if (!s.ActivatePage.isEmpty())
        Ribbon1->SetActivePage(Ribbon1->Page(s.ActivatePage));
    for (const auto& [name, on] : s.Pages)
        Ribbon1->SetPageVisible(Ribbon1->Page(name), on);
    // Without split buttons the Design tab has nothing to offer.
    if (fDefaultPage && fDefaultPage != pageDesign)
        Ribbon1->SetPageVisible(pageDesign, false);
    // A toolbar that the rules switch on is still kept hidden while it has no columns, so no empty
    // frame appears on the page. Names without a group are skipped.
    for (const auto& [name, on] : s.Toolbars)
        if (plat::TRibbonGroup* g = RibbonGroup(name))
            g->setVisible(on && g->ColumnCount() > 0);
    if (!s.SizeToSelectionCaption.isEmpty())
        RibbonGroup(QStringLiteral("tbSizeToSelection"))->SetCaption(s.SizeToSelectionCaption);
    // The optional has three meanings: true and false set the control, and no value leaves it as
    // it is. The label that names the control is greyed along with it, found through its buddy.
    const auto enableWithLabel = [this](const char* name, std::optional<bool> on) {
        if (!on)
            return;
        if (auto* w = Control<QWidget>(QLatin1String(name))) {
            w->setEnabled(*on);
            if (QLabel* l = labelOf(w))
                l->setEnabled(*on);
        }
    };
    enableWithLabel("cmbBrushStyle", s.FillStyleEnabled);
    enableWithLabel("cmbPenStyle", s.PenStyleEnabled);
    // This method can bring the data-entry action back but does not hide it: a false flag leaves
    // its visibility alone.
    if (s.DataEntryActionVisible)
        actDataEntry->setVisible(true);
    if (!t.Empty())
        ShowBuildState(CurrentBuild());
    EndUpdate();
    UpdateContextualMarker(items.empty() ? nullptr : items.front());
}

void TfrmWorkshop::UpdateContextualMarker(TDesignBoxBaseItem* item)
{
    Ribbon1->UpdateContextualMarker(workshop::ItemDisplayName(item));
}

void TfrmWorkshop::RefreshRibbonForSelection(bool switchPage)
{
    // The selection is read once, so pages and commands follow the same items. The first
    // UpdateActionStates brings the data-entry states up to date before EnableActionsForSelection
    // records the current states, and that method calls it again at its end, so the data-entry
    // rules decide last.
    const TDesignBoxItemArray items = FDesignBox->getSelectedItemsArray();
    UpdateActionStates();
    ShowRibbonPagesForSelection(items, switchPage);
    EnableActionsForSelection(items);
}

void TfrmWorkshop::RefreshDataEntryActions()
{
    // Typed data lays the page out again with the selection kept: the
    // ribbon follows what is selected, never an empty selection the canvas
    // does not have (the field's pages and commands went while it stayed
    // selected, and clicking it again changed nothing).
    RefreshRibbonForSelection(FDesignBox->getSelectedItemsArray().empty());
}

// --- data entry ---------------------------------------------------------------------------

namespace {

bool anyDataField(const TDesignBoxItemArray& items)
{
    // One matching item is enough, so a field selected together with plain shapes still counts. An
    // empty selection gives false. The test is by interface, which covers text and barcode items
    // alike if they implement IDynamicFieldObject.
    return std::any_of(items.begin(), items.end(),
                       [](TDesignBoxBaseItem* i) { return dynamic_cast<IDynamicFieldObject*>(i) != nullptr; });
}

} // namespace

void TfrmWorkshop::applyDataEntryEnablingAtStart()
{
    // The last argument says whether a data field is selected. At the start it is a fixed false,
    // so the canvas is not asked and need not exist yet. Where the rule returns no value, the
    // action keeps the state it has.
    const TDataEntryContext c = DataEntryContext(&tagAllowed, CurrentJob(), CurrentCounter(), LinkwareLoggedIn(), false);
    for (const TWorkshopActionDef& d : ActionCatalogue())
        if (const std::optional<bool> on = DataEntryEnabledAtStart(d, c))
            Action(d.name())->setEnabled(*on);
    BeginUpdate();
    // Sets the starting check state only: setChecked does not emit triggered, so spdDataEntryClick
    // is not run by this.
    actDataEntry->setChecked(true);
    EndUpdate();
}

void TfrmWorkshop::UpdateActionStates()
{
    // The context is built anew on each call from the job, the counter, the Linkware login and the
    // selection. Nothing is cached, so after a change to one of these a further call is enough to
    // bring the commands up to date.
    const TDataEntryContext c = DataEntryContext(&tagAllowed, CurrentJob(), CurrentCounter(), LinkwareLoggedIn(),
                                                 anyDataField(FDesignBox->getSelectedItemsArray()));
    for (const TWorkshopActionDef& d : ActionCatalogue())
        if (const std::optional<bool> on = DataEntryEnabledAfterSelection(d, c))
            Action(d.name())->setEnabled(*on);
}

bool TfrmWorkshop::CanRunDataEntryAction(QAction* action)
{
    // The catalogue entry is found by the action's object name. A null action, or one that is not
    // in the catalogue, cannot run.
    const TWorkshopActionDef* d = action ? FindAction(action->objectName()) : nullptr;
    if (!d)
        return false;
    const TDataEntryContext c = DataEntryContext(&tagAllowed, CurrentJob(), CurrentCounter(), LinkwareLoggedIn(),
                                                 anyDataField(FDesignBox->getSelectedItemsArray()));
    // The namespace has to be written out: inside the class the plain name finds this method,
    // which hides the free function of the same name.
    return workshop::CanRunDataEntryAction(*d, c);
}

void TfrmWorkshop::DataEntryActionExecute(QAction* action)
{
    if (!action || IsUpdating())
        return;
    // The rules are asked again at the moment of the click, so a state that has gone stale on the
    // button does not let the command through. The Tag passed on is the operation code that
    // initActions took from the catalogue.
    if (CanRunDataEntryAction(action)) {
        bool handled = false;
        if (OnDataEntryAction)
            OnDataEntryAction(action, action->property("Tag").toInt(), handled, QString());
        return;
    }
    // Works on a copy, so the action keeps its shortcut marker. Ampersands are taken out because
    // they would be shown in the message: "&Sequence" reads "Sequence" there.
    QString caption = action->text();
    caption.remove(QLatin1Char('&'));
    ConfirmDialogOneButton(this,
                           plat::Format(QStringLiteral("Please select a text or barcode data field before running \"%s\""),
                                        caption),
                           ProductInfo().ApplicationTitle, mbOK, QStringLiteral("OK"), 0,
                           ProductInfo().ApplicationTitle);
}

// --- canvas mode --------------------------------------------------------------------------

void TfrmWorkshop::SetCanvasMode(TDesignBoxMode mode)
{
    // When the mode is already set, nothing below happens, so a checked draw action stays checked.
    if (FDesignBox->Mode() == mode)
        return;
    // The editor is closed while the canvas is still in editing mode. After SetMode the test would
    // no longer see that an edit was open.
    if (FDesignBox->Mode() == TDesignBoxMode::dbmEditing)
        FDesignBox->HideEditor(false);
    FDesignBox->SetMode(mode);
    // Each real change of mode clears the draw commands, including those in categories that merely
    // begin with "Draw". A caller that wants one of them shown as pressed must therefore check it
    // after this call and not before.
    for (QAction* a : fCommands.Actions())
        if (categoryOf(a).startsWith(QLatin1String("Draw")))
            a->setChecked(false);
}
