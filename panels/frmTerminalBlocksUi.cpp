// TfrmTerminalBlock: its ribbon, previews and controls, and the commands.
#include "panels/frmTerminalBlocks1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "editing/constants_dataentry.h"
#include "foundation/Utils.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/classQzProfiler.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "foundation/ui/RibbonCommands.h"
#include "panels/PanelCombos.h"
#include "panels/PanelViewController.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/PanelCommands.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "panels/model/classQzThermalRollPapersHelper.h"

#include <QAction>
#include "platform/rtl/Format.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOption>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using enum TAlignment;
using namespace panelcombos;

namespace {

// A box that paints through a handler: the headings of the block groups.
class TPaintBox : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (OnPaint)
            OnPaint(p);
    }
};

// The themed bar under the previews: a pressed push-button face.
class TThemedBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        TGraphicUtils::PaintThemedRect(p, *this, rect(), QStyle::PE_PanelButtonCommand, 0, true);
    }
};

// The button takes the action's text, checked and enabled state through setDefaultAction. Its
// object name swaps the three-letter prefix: actZoomIn gives btnZoomIn, so the action needs its
// name before this is called.
QToolButton* actionButton(QWidget* parent, QAction* a)
{
    auto* b = new QToolButton(parent);
    b->setDefaultAction(a);
    b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
    return b;
}

// The block's spin edits: bold, of one width, taking a value when it is complete.
void styleBlockSpin(QAbstractSpinBox* s)
{
    QFont f = s->font();
    f.setBold(true);
    s->setFont(f);
    s->setMinimumWidth(170);
    // Without keyboard tracking, typing 12 reports one value when Enter is pressed or the focus
    // leaves, not 1 and then 12. Each report lays the panel out, so half-typed numbers would show
    // as blocks.
    s->setKeyboardTracking(false);
}

} // namespace

QString TerminalBlockStripText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit)
{
    return TfrmPanelDesigner::StripLayoutText(layout, unit, QString());
}

// ---------------------------------------------------------------------------
// Layout

void TfrmTerminalBlock::buildActions()
{
    // The commands are made from the table first, and each member is then looked up by name, so a
    // name used here must stand in that table. Everything below, and the ribbon and toolbar built
    // later, works through these pointers.
    CreateCommands(panels::TerminalBlockCommands());
    actImportCSV = Command("actImportCSV");
    actImportCSVGS1 = Command("actImportCSVGS1");
    actImportXLSX = Command("actImportXLSX");
    actImportLinkware = Command("actImportLinkware");
    actLinkwareLogout = Command("actLinkwareLogout");
    actSequence = Command("actSequence");
    actRepeatText = Command("actRepeatText");
    actESymbol = Command("actESymbol");
    actSymbol = Command("actSymbol");
    actImportAEMCSV = Command("actImportAEMCSV");
    actPrevPanel = Command("actPrevPanel");
    actNextPanel = Command("actNextPanel");
    actZoomIn = Command("actZoomIn");
    actZoomOut = Command("actZoomOut");
    actZoomTo100 = Command("actZoomTo100");
    actFitToWidth = Command("actFitToWidth");
    actFitToWindow = Command("actFitToWindow");
    actLongestText = Command("actLongestText");
    actShortestText = Command("actShortestText");
    actCopyFields = Command("actCopyFields");
    actBold = Command("actBold");
    actItalic = Command("actItalic");
    actUnderline = Command("actUnderline");
    actStrikeOut = Command("actStrikeOut");
    actAlignLeft = Command("actAlignLeft");
    actAlignRight = Command("actAlignRight");
    actAlignCentre = Command("actAlignCentre");
    actAutoSize = Command("actAutoSize");
    actStretch = Command("actStretch");
    actNoAutoSize = Command("actNoAutoSize");
    actFontColour = Command("actFontColour");

    // The data-entry commands run through the data entry, by their operation codes.
    static_assert(btImpCSV == 8 && btImpGS1CSV == 9 && btImpXLS == 10 && btLWImp == 11 && btLWLogout == 13 &&
                  btSeq == 16 && btRepeat == 17 && btESym == 18 && btSym == 19 && btImpAEM == 31);
    // The Tag property holds the operation code passed to the data entry. The assertion above
    // stops the build if one of the codes changes, so a renumbering can't go unnoticed. Without a
    // handler from the host a click does nothing.
    for (QAction* a : DataEntryActions())
        connect(a, &QAction::triggered, this, [this, a] {
            if (!OnDataEntryAction)
                return;
            bool handled = false;
            OnDataEntryAction(a, a->property("Tag").toInt(), handled, QString());
        });

    // Here the Tag is a tab index, not an operation code; ShowTab limits it to 0 and 1.
    for (QAction* a : {actPanelPreview, actLabelPreview})
        connect(a, &QAction::triggered, this, [this, a] { ShowTab(a->property("Tag").toInt()); });
    connect(actPrevPanel, &QAction::triggered, this, [this] { PriorPanel(); });
    connect(actNextPanel, &QAction::triggered, this, [this] { NextPanel(); });
    connect(actZoomIn, &QAction::triggered, this, [this] { ZoomIn(); });
    connect(actZoomOut, &QAction::triggered, this, [this] { ZoomOut(); });
    connect(actZoomTo100, &QAction::triggered, this, [this] { ZoomTo100(); });
    connect(actFitToWidth, &QAction::triggered, this, [this] { FitToWidth(); });
    connect(actFitToWindow, &QAction::triggered, this, [this] { FitToWindow(); });
    // Shown without behaviour in a terminal-block editor.
    for (QAction* a : {actLongestText, actShortestText, actCopyFields})
        a->setEnabled(false);

    bindTextCommands();
}

// The text page's commands act on the current field's font.
void TfrmTerminalBlock::bindTextCommands()
{
    for (QAction* a : {actBold, actItalic, actUnderline, actStrikeOut}) {
        // The changed style is worked out on a copy of the current font and ApplyLabelFont puts it
        // to use. Bold and italic with bold switched off becomes italic alone, since just the one
        // bit is cleared.
        connect(a, &QAction::triggered, this, [this, a](bool on) {
            if (IsUpdating() || !CurrentField())
                return;
            plat::Font f = FieldFont().Font();
            plat::FontStyles st = f.Style;
            const plat::FontStyle s = a == actBold     ? plat::fsBold
                                      : a == actItalic ? plat::fsItalic
                                      : a == actUnderline ? plat::fsUnderline
                                                          : plat::fsStrikeOut;
            st = on ? (st | s) : (st & ~unsigned(s));
            f.Style = st;
            ApplyLabelFont(&f);
        });
    }
    for (QAction* a : {actAlignLeft, actAlignRight, actAlignCentre}) {
        // The field keeps its alignment as a word and the font info as a TAlignment, so both are
        // set. The stored lines hold the old alignment and must be dropped before UpdateLabelFonts
        // asks for the look again.
        connect(a, &QAction::triggered, this, [this, a] {
            if (IsUpdating() || !CurrentField())
                return;
            const TAlignment al = a == actAlignLeft ? taLeftJustify : a == actAlignRight ? taRightJustify : taCenter;
            CurrentField()->SetAlignment(a == actAlignLeft    ? QStringLiteral("Left")
                                         : a == actAlignRight ? QStringLiteral("Right")
                                                              : QStringLiteral("Centre"));
            fFieldFontInfo->SetAlignment(al);
            fSplitTexts.Invalidate();
            fViewController->UpdateLabelFonts();
            UpdateTextStateControls();
        });
    }
    // Three exclusive choices are kept in two flags: actAutoSize sets the first, actStretch the
    // second, and actNoAutoSize clears both. They are set on the font info before the font is read
    // from it and applied.
    for (QAction* a : {actAutoSize, actStretch, actNoAutoSize}) {
        connect(a, &QAction::triggered, this, [this, a] {
            if (IsUpdating() || !CurrentField())
                return;
            fFieldFontInfo->SetAutoSize(a == actAutoSize);
            fFieldFontInfo->SetStretch(a == actStretch);
            const plat::Font f = FieldFont().Font();
            ApplyLabelFont(&f);
            UpdateTextStateControls();
        });
    }
    // Thermal stock prints black only.
    actFontColour->setEnabled(false);
}

void TfrmTerminalBlock::buildUi()
{
    auto* root = flush(new QVBoxLayout(this));
    // The actions come first: the header, the ribbon and the canvas toolbar all take them as they
    // are built. buildClientArea also makes the two preview boxes, which the constructor needs
    // right after this.
    buildActions();

    // The header bar.
    const auto [header, hl] = newBar(this, "pnlHeader", {4, 0, 4, 0});
    header->setFixedHeight(32);
    btnClose = newButton(header, QStringLiteral("Close"), "btnClose");
    btnHelp = newButton(header, QStringLiteral("Help"), "btnHelp");
    btnSave = newButton(header, QStringLiteral("Save"), "btnSave");
    btnPrint = newButton(header, QStringLiteral("Print"), "btnPrint");
    btnDataEntry = newNamed<QToolButton>("btnDataEntry", header);
    btnDataEntry->setDefaultAction(actDataEntry);
    lblTitle = newNamed<QLabel>("lblTitle", QStringLiteral("<b>%1</b>").arg(TerminalBlockCaption), header);
    // Close ends the data entry as its own Close would (the window hides the
    // data entry's bottom bar, so it is the only way out); help, Save and
    // Print have no behaviour here.
    connect(btnClose, &QToolButton::clicked, this, [this] { CloseHostForm(); });
    for (QToolButton* b : {btnHelp, btnSave, btnPrint})
        b->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btnClose, btnHelp, btnSave, btnPrint, btnDataEntry})
        hl->addWidget(w);
    hl->addSpacing(12);
    hl->addWidget(lblTitle, 1);
    root->addWidget(header);

    buildRibbon();
    root->addWidget(ribbon);
    root->addWidget(buildClientArea(), 1);
    auto* bar = newNamed<TThemedBar>("pnlThemedBar", this);
    bar->setFixedHeight(6);
    root->addWidget(bar);
    statusBar = newNamed<QStatusBar>("StatusBar", this);
    statusBar->setSizeGripEnabled(false);
    root->addWidget(statusBar);
}

void TfrmTerminalBlock::buildRibbon()
{
    ribbon = new plat::TRibbon(this);
    ribbon->setObjectName(QStringLiteral("Ribbon"));
    ribbon->FileButton()->hide();
    plat::AddRibbonPages(*ribbon, panels::TerminalBlockRibbonPages(), QString(),
                         panels::TerminalBlockToolbarCaptions());
    const auto page = [this](const char* n) { return ribbon->Page(QLatin1String(n)); };
    pageDataInput = page("pageDataInput");
    pageBlockDesign = page("pageBlockDesign");
    pageLabelDesign = page("pageLabelDesign");
    pageText = page("pageText");
    pageBuild = page("pageBuild");
    pageFindView = page("pageFindView");
    pageOptions = page("pageOptions");
    grpSplits = ribbon->Group(QStringLiteral("tbSplits"));
    grpPanelView = ribbon->Group(QStringLiteral("tbPanelView"));
    // The ribbon's table names its own controls, and these are the builders for the names.
    // LayoutRibbon decides where each goes by calling the builder with the group; a name without
    // an entry adds nothing. Each builder also sets the members for its controls, so a name left
    // out of the table leaves those null, and InitCombos and UpdateBlockControls use them
    // unchecked.
    const QHash<QString, std::function<void(plat::TRibbonGroup&)>> controls = {
        {QStringLiteral("fieldData"), [this](plat::TRibbonGroup& g) { buildFieldDataControls(g); }},
        {QStringLiteral("blockLayout"), [this](plat::TRibbonGroup& g) { buildBlockLayoutControls(g); }},
        {QStringLiteral("blockSizes"), [this](plat::TRibbonGroup& g) { buildBlockSizeControls(g); }},
        {QStringLiteral("labelLists"), [this](plat::TRibbonGroup& g) { buildLabelLists(g); }},
        {QStringLiteral("splitButtons"), [this](plat::TRibbonGroup& g) { buildSplitButtonPanel(g); }},
        {QStringLiteral("fontBoxes"), [this](plat::TRibbonGroup& g) { buildFontBoxes(g); }},
        {QStringLiteral("buildButton"), [this](plat::TRibbonGroup& g) { buildBuildControls(g, 0); }},
        {QStringLiteral("addBuildButton"), [this](plat::TRibbonGroup& g) { buildBuildControls(g, 1); }},
        {QStringLiteral("offsetList"), [this](plat::TRibbonGroup& g) { buildBuildControls(g, 2); }},
        {QStringLiteral("scaleList"), [this](plat::TRibbonGroup& g) { buildScaleList(g); }},
        {QStringLiteral("searchBox"), [this](plat::TRibbonGroup& g) { buildSearchBox(g); }},
        {QStringLiteral("unitToggle"), [this](plat::TRibbonGroup& g) { buildUnitToggle(g); }},
        {QStringLiteral("fieldColours"), [this](plat::TRibbonGroup& g) { buildFieldColourButton(g); }},
    };
    plat::LayoutRibbon(*ribbon, Commands(), panels::TerminalBlockRibbonItems(),
                       [&controls](plat::TRibbonGroup& g, const QString& name) {
                           if (const auto it = controls.constFind(name); it != controls.constEnd())
                               (*it)(g);
                       });
    // The auto-size button is found by its action, because the ribbon makes it. When no button
    // carries the action btnAutoSize keeps its earlier value, and UpdateTextStateControls allows
    // for null.
    for (QToolButton* b : ribbon->Group(QStringLiteral("tbTextFormat"))->ActionButtons())
        if (b->defaultAction() == actAutoSize)
            btnAutoSize = b;
}

void TfrmTerminalBlock::buildFieldDataControls(plat::TRibbonGroup& fixed)
{
    edFieldData = newNamed<QLineEdit>("edFieldData", &fixed);
    edFieldData->setPlaceholderText(QStringLiteral("Enter field data here"));
    edFieldData->setEnabled(false);
    fixed.AddLabeledWidget(new QLabel(QStringLiteral("Selected field data:"), &fixed), edFieldData);
}

void TfrmTerminalBlock::buildBlockLayoutControls(plat::TRibbonGroup& layout)
{
    auto* row = newNamed<TPaintBox>("pbPanelRow1", &layout);
    row->setMinimumSize(260, 20);
    row->OnPaint = [this, row](QPainter&) {
        paintSummary(row, QStringLiteral("Terminal Block Layout"), LayoutSummary());
    };
    pbPanelRow1 = row;
    // Range and starting value are set before OnUserChange connects below. The designer doesn't
    // exist yet while the ribbon is built, and a handler running now would dereference it. The
    // real values come later from UpdateBlockControls.
    sePolesPerRow = newNamed<QSpinBox>("sePolesPerRow", &layout);
    sePolesPerRow->setPrefix(QStringLiteral("Poles per row: "));
    sePolesPerRow->setRange(1, 128);
    sePolesPerRow->setValue(4);
    seRowsPerPanel = newNamed<QSpinBox>("seRowsPerPanel", &layout);
    seRowsPerPanel->setPrefix(QStringLiteral("Rows per panel: "));
    seRowsPerPanel->setRange(1, 6);
    seRowsPerPanel->setValue(1);
    styleBlockSpin(sePolesPerRow);
    styleBlockSpin(seRowsPerPanel);
    layout.AddWidget(row);
    layout.AddWidget(sePolesPerRow);
    layout.AddWidget(seRowsPerPanel);
    // A terminal block row is one group of poles, so 12 poles mean 12 ports per row, 12 per group
    // and one group per row. The bracket holds the layout back until the three agree; in between,
    // a row could have 12 poles and groups of 4.
    OnUserChange(sePolesPerRow, &QSpinBox::valueChanged, [this](int v) {
        fDesigner->BeginLayoutUpdate();
        BlockDesigner().SetUserPortsPerRow(v);
        fDesigner->SetUserPortsPerGroup(v);
        fDesigner->SetUserGroupsPerRow(1);
        fDesigner->EndLayoutUpdate();
        pbPanelRow1->update();
    });
    OnUserChange(seRowsPerPanel, &QSpinBox::valueChanged, [this](int v) {
        fDesigner->SetUserRowsPerPanel(v);
        pbPanelRow1->update();
        cmbLabelPos->update();
    });
}

void TfrmTerminalBlock::buildBlockSizeControls(plat::TRibbonGroup& sizes)
{
    auto* dims = newNamed<TPaintBox>("PaintBox1", &sizes);
    dims->setMinimumSize(320, 20);
    dims->OnPaint = [this, dims](QPainter&) {
        paintSummary(dims, QStringLiteral("Terminal Block Dimensions"), DimensionsSummary());
    };
    PaintBox1 = dims;
    sePoleWidth = newNamed<QDoubleSpinBox>("sePoleWidth", &sizes);
    sePoleWidth->setPrefix(QStringLiteral("Pole width: "));
    sePoleWidth->setDecimals(2);
    sePoleWidth->setRange(2.0, 50.0);
    sePoleWidth->setSingleStep(0.1);
    sePoleWidth->setValue(4.0);
    seSpacing = newNamed<QDoubleSpinBox>("seSpacing", &sizes);
    seSpacing->setPrefix(QStringLiteral("Spacing between: "));
    seSpacing->setDecimals(2);
    seSpacing->setRange(0.0, 20.0);
    seSpacing->setSingleStep(0.1);
    seSpacing->setValue(2.0);
    styleBlockSpin(sePoleWidth);
    styleBlockSpin(seSpacing);
    sizes.AddWidget(dims);
    // addWidget moves the spin edit out of its group and into the small box, which keeps it beside
    // its unit. The label stays mm because the handlers below hand the value to the designer in
    // millimetres, whatever unit the window shows.
    auto withUnit = [](QWidget* parent, QWidget* spin) {
        auto* box = new QWidget(parent);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(spin);
        l->addWidget(new QLabel(QStringLiteral("mm"), box));
        return box;
    };
    sizes.AddWidget(withUnit(&sizes, sePoleWidth));
    sizes.AddWidget(withUnit(&sizes, seSpacing));
    // Poles are square: the one value sets width and height, so 4.5 makes a pole 4.5 by 4.5 mm.
    // The bracket turns the two changes into one layout.
    OnUserChange(sePoleWidth, &QDoubleSpinBox::valueChanged, [this](double v) {
        fDesigner->BeginLayoutUpdate();
        fDesigner->SetPortWidthMM(v);
        fDesigner->SetPortHeightMM(v);
        fDesigner->EndLayoutUpdate();
    });
    // The gap inside a group and the gap between groups are kept equal, so the spacing is the same
    // along the whole row.
    OnUserChange(seSpacing, &QDoubleSpinBox::valueChanged, [this](double v) {
        fDesigner->BeginLayoutUpdate();
        fDesigner->SetHorzPortSpacingMM(v);
        fDesigner->SetHorzGroupSpacingMM(v);
        fDesigner->EndLayoutUpdate();
    });
}

void TfrmTerminalBlock::buildLabelLists(plat::TRibbonGroup& config)
{
    cmbMaterial = newCombo(&config, "cmbMaterial");
    cmbRollWidth = newCombo(&config, "cmbRollWidth");
    cmbStripHeight = newCombo(&config, "cmbStripHeight");
    cmbLabelPos = newCombo(&config, "cmbLabelPos");
    const std::pair<const char*, QComboBox*> lists[] = {
        {"Material", cmbMaterial}, {"Roll Width", cmbRollWidth}, {"Strip Height", cmbStripHeight},
        {"Label Position", cmbLabelPos}};
    for (const auto& [caption, combo] : lists) {
        // The cast is unchecked, so each combo in this table has to be a TDisplayCombo.
        static_cast<TDisplayCombo*>(combo)->BoldItems = true;
        combo->setMinimumWidth(combo == cmbStripHeight ? 240 : 150);
        config.AddLabeledWidget(new QLabel(QString::fromLatin1(caption), &config), combo);
    }
    // The row order is fixed: row 1 is adhesive and another row counts as non-adhesive, matching
    // the names shown by InitCombos. The choice is saved and given to both designers, so the panel
    // and the labels agree on the material.
    connect(cmbMaterial, &QComboBox::activated, this, [this](int i) {
        if (IsUpdating() || i < 0)
            return;
        const TMaterialType m = i == 1 ? matAdhesive : matNonAdhesive;
        fViewController->SetSavedMaterialCode(MaterialCodes[size_t(m)]);
        fDesigner->SetMaterial(m);
        fLabeller->SetMaterial(m);
    });
    // The item's data holds the paper as a plain pointer, so it must be of a TQzPaperSize that
    // outlives the list. A row without one is ignored.
    connect(cmbRollWidth, &QComboBox::activated, this, [this](int i) {
        if (IsUpdating() || i < 0 || i >= ThermalRollPapers().Count())
            return;
        auto* paper = static_cast<TQzPaperSize*>(cmbRollWidth->itemData(i).value<void*>());
        if (!paper)
            return;
        // The strip list depends on the roll, so it is refilled after the paper and the label
        // height are set and before the labels are laid out. The design-box bracket keeps the
        // previews from drawing the states between.
        fViewController->beginDesignBoxUpdate();
        fViewController->SetPaperSize(paper);
        fViewController->UpdateLabellerHeight();
        BeginUpdate();
        fViewController->UpdateStripHeights(cmbStripHeight);
        EndUpdate();
        fLabeller->AutoLayout();
        fViewController->endDesignBoxUpdate();
    });
    WireStripLists();
}

void TfrmTerminalBlock::buildSplitButtonPanel(plat::TRibbonGroup& splits)
{
    pnlSplitButtons = newNamed<QWidget>("pnlSplitButtons", &splits);
    // The same height as the buttons InitSplitButtons places here; the panel has no layout, so the
    // buttons are positioned by hand and don't make it grow.
    pnlSplitButtons->setMinimumHeight(ScaleForDpi(68));
    splits.AddLargeWidget(pnlSplitButtons);
}

void TfrmTerminalBlock::buildFontBoxes(plat::TRibbonGroup& text)
{
    cmbFontName = newCombo(&text, "cmbFontName");
    cmbFontName->setMinimumWidth(160);
    cmbFontSize = newCombo(&text, "cmbFontSize");
    // Editable, so a size outside the list can be typed and shown; FontSizeChosen reads the text,
    // not the index.
    cmbFontSize->setEditable(true);
    seFontSize = newNamed<QDoubleSpinBox>("seFontSize", &text);
    seFontSize->setRange(0.25, 999);
    seFontSize->setSingleStep(1);
    seFontSize->setDecimals(2);
    seFontSize->setSuffix(QStringLiteral(" mm"));
    seFontSize->setReadOnly(true);
    text.AddWidget(cmbFontName);
    text.AddWidget(cmbFontSize);
    text.AddWidget(seFontSize);
    OnUserChange(cmbFontName, &QComboBox::activated, [this] { FontNameChosen(); });
    WireFontSizeList();
}

// "Build && Offsets": shown without behaviour.
void TfrmTerminalBlock::buildBuildControls(plat::TRibbonGroup& group, int which)
{
    if (which == 0) {
        btnBuild = newButton(&group, QStringLiteral("Build 1"), "btnBuild");
        btnBuild->setEnabled(false);
        group.AddLargeWidget(btnBuild);
    } else if (which == 1) {
        btnAddBuild = newButton(&group, QStringLiteral("Add Build"), "btnAddBuild");
        btnAddBuild->setEnabled(false);
        group.AddLargeWidget(btnAddBuild);
    } else {
        lblOffset = new QLabel(QStringLiteral("Offset for Build 1"), &group);
        cmbOffset = newCombo(&group, "cmbOffset");
        cmbOffset->addItems({QStringLiteral("Next Label"), QStringLiteral("Next Row"), QStringLiteral("Next Page")});
        cmbOffset->setEnabled(false);
        group.AddLabeledWidget(lblOffset, cmbOffset);
    }
}

void TfrmTerminalBlock::buildScaleList(plat::TRibbonGroup& view)
{
    cmbScale = newCombo(&view, "cmbScale");
    cmbScale->setEditable(true);
    cmbScale->setMaxVisibleItems(12);
    cmbScale->setMinimumWidth(110);
    view.AddWidget(cmbScale);
    // A chosen row arrives by index and a typed zoom by its text when Enter is pressed, so the two
    // take separate paths to the same scale.
    connect(cmbScale, &QComboBox::activated, this, [this](int i) { ScaleListChosen(i); });
    connect(cmbScale->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ScaleListTyped(cmbScale->lineEdit()->text()); });
}

void TfrmTerminalBlock::buildSearchBox(plat::TRibbonGroup& find)
{
    edSearch = newNamed<QLineEdit>("edSearch", &find);
    edSearch->setPlaceholderText(QStringLiteral("Type and press enter to search"));
    edSearch->setEnabled(false);
    find.AddWidget(edSearch);
}

void TfrmTerminalBlock::buildUnitToggle(plat::TRibbonGroup& units)
{
    auto* unitRow = new QWidget(&units);
    auto* ul = new QHBoxLayout(unitRow);
    ul->setContentsMargins(0, 0, 0, 0);
    lblInches = newNamed<QLabel>("lblInches", QStringLiteral("Inches"), unitRow);
    tglUnits = newNamed<QToolButton>("tglUnits", unitRow);
    tglUnits->setCheckable(true);
    tglUnits->setText(QStringLiteral("⇄"));
    lblMillimeters = newNamed<QLabel>("lblMillimeters", QStringLiteral("Millimeters"), unitRow);
    ul->addWidget(lblInches);
    ul->addWidget(tglUnits);
    ul->addWidget(lblMillimeters);
    units.AddWidget(unitRow);
    auto* note = new QLabel(QStringLiteral("Changing the Units will alter the setting system-wide."), &units);
    note->setWordWrap(true);
    units.AddWidget(note, 2);
    // toggled is used rather than clicked, so the setting made by LoadSettings also reaches
    // ChangeUnits and marks the right caption.
    connect(tglUnits, &QToolButton::toggled, this, [this](bool on) { ChangeUnits(on); });
}

void TfrmTerminalBlock::buildFieldColourButton(plat::TRibbonGroup& settings)
{
    btnFieldColours = newButton(&settings, QStringLiteral("Field Colour Coding?"), "btnFieldColours");
    btnFieldColours->setCheckable(true);
    btnFieldColours->setToolTip(QStringLiteral("Show data fields using colour coding"));
    btnFieldColours->setEnabled(false);
    settings.AddWidget(btnFieldColours);
}

QWidget* TfrmTerminalBlock::buildClientArea()
{
    auto* area = newNamed<QWidget>("pnlClient", this);
    auto* v = flush(new QVBoxLayout(area));

    const auto [toolbar, tl] = newBar(area, "pnlCanvasToolbar", {4, 2, 4, 2});
    btnPanelPreview = actionButton(toolbar, actPanelPreview);
    btnLabelPreview = actionButton(toolbar, actLabelPreview);
    btnPanelPreview->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnLabelPreview->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lblPageSize = newNamed<QLabel>("lblPageSize", toolbar);
    pnlNavigator = newNamed<QFrame>("pnlNavigator", toolbar);
    auto* nl = flush(new QHBoxLayout(pnlNavigator));
    btnPrevPanel = newButton(pnlNavigator, QStringLiteral("<"), "btnPrevPanel");
    btnNextPanel = newButton(pnlNavigator, QStringLiteral(">"), "btnNextPanel");
    // These margins are read again by UpdatePanelNavigator when it works out the navigator's
    // width.
    btnPrevPanel->setContentsMargins(0, 0, 4, 0);
    btnNextPanel->setContentsMargins(4, 0, 0, 0);
    lblNavigator = newNamed<QLabel>("lblNavigator", QStringLiteral("Panel 1 of 1"), pnlNavigator);
    lblNavigator->setAlignment(Qt::AlignCenter);
    connect(btnPrevPanel, &QToolButton::clicked, this, [this] { PriorPanel(); });
    connect(btnNextPanel, &QToolButton::clicked, this, [this] { NextPanel(); });
    nl->addWidget(btnPrevPanel);
    nl->addWidget(lblNavigator, 1);
    nl->addWidget(btnNextPanel);
    cmbBuildList = newCombo(toolbar, "cmbBuildList");
    cmbBuildList->addItem(QStringLiteral("Build 1"));
    cmbBuildList->setEnabled(false);
    btnScale = newButton(toolbar, QStringLiteral("100%"), "btnScale");
    // The box is picked at the click, so the dialog scales the preview then in front.
    connect(btnScale, &QToolButton::clicked, this,
            [this] { TPanelViewController::LaunchScaleDlg(this, *CurrentDesignBox()); });
    for (QWidget* w : std::initializer_list<QWidget*>{btnPanelPreview, btnLabelPreview, lblPageSize})
        tl->addWidget(w);
    tl->addStretch(1);
    tl->addWidget(pnlNavigator);
    tl->addWidget(cmbBuildList);
    for (QAction* a : {actZoomTo100, actFitToWidth, actFitToWindow, actZoomIn, actZoomOut})
        tl->addWidget(actionButton(toolbar, a));
    tl->addWidget(btnScale);
    v->addWidget(toolbar);

    pcPreview = newNamed<QTabWidget>("pcPreview", area);
    auto* device = new QWidget(pcPreview);
    auto* print = new QWidget(pcPreview);
    // Both pages need their layout here, because device->layout() and print->layout() are used
    // unchecked below.
    for (QWidget* t : {device, print}) {
        auto* l = new QVBoxLayout(t);
        l->setContentsMargins(0, 0, 0, 0);
    }
    fDesignBox = newNamed<TDesignBoxWidget>("PanelPreview", device);
    device->layout()->addWidget(fDesignBox);
    fLabelBox = newNamed<TDesignBoxWidget>("LabelPreview", print);
    print->layout()->addWidget(fLabelBox);
    pcPreview->addTab(device, QStringLiteral("Device"));
    pcPreview->addTab(print, QStringLiteral("Print Preview"));
    pcPreview->setCurrentIndex(0);
    // Connected after the tabs are in place, since adding the first tab already emits
    // currentChanged. The handler keeps the two preview actions in step when the user clicks a tab
    // instead of an action.
    connect(pcPreview, &QTabWidget::currentChanged, this, [this](int) {
        actPanelPreview->setChecked(pcPreview->currentIndex() == 0);
        actLabelPreview->setChecked(pcPreview->currentIndex() == 1);
        UpdatePanelNavigator();
        UpdateScaleCaption();
    });
    v->addWidget(pcPreview, 1);
    return area;
}

// ---------------------------------------------------------------------------
// Set-up

void TfrmTerminalBlock::InitUI()
{
    // LoadSettings calls this last, when the paper and the block are known. The lists and split
    // buttons read the view controller's paper; without a paper layout an empty code list leaves
    // no split buttons.
    InitCombos();
    InitActionTexts();
    InitRibbon();
    InitSplitButtons(fViewController->PaperLayout() ? LayoutSplitCodes(*fViewController->PaperLayout()) : QString(),
                     QString());
    UpdateBlockControls();
}

void TfrmTerminalBlock::InitCombos()
{
    // The bracket makes the handlers take these changes as the program's, not the user's.
    BeginUpdate();
    fViewController->InitMaterialCombo(cmbMaterial);
    fViewController->InitRollHeightCombo(cmbRollWidth);
    fViewController->InitStripHeightCombo(cmbStripHeight, true);
    // The current layout is found by comparing pointers, not texts, so two strips with the same
    // caption stay apart.
    if (fViewController->PaperLayout())
        for (int i = 0; i < cmbStripHeight->count(); ++i)
            if (cmbStripHeight->itemData(i).value<void*>() == fViewController->PaperLayout())
                cmbStripHeight->setCurrentIndex(i);
    fViewController->InitLabelPosControl(cmbLabelPos, false);
    showAs(cmbMaterial, named({QStringLiteral("Non-adhesive"), QStringLiteral("Adhesive")}));
    // The shown text is worked out from the layout when it is asked for, with the unit of that
    // moment, and not read from the item. A row without a layout shows its own text.
    showAs(cmbStripHeight, [this](const QString& v, int i) {
        auto* l = static_cast<TQzPaperLayout*>(cmbStripHeight->itemData(i).value<void*>());
        return l ? TerminalBlockStripText(*l, fMeasurementUnit) : v;
    });
    ShowLabelPositions(cmbLabelPos);
    // The drop-down of the scale list is twice as wide as the list.
    cmbScale->clear();
    TZoomChoices choices;
    FillZoomChoices(choices, zfFitWidth | zfFitWindow);
    for (const auto& c : choices)
        cmbScale->addItem(c.first, c.second);
    cmbScale->view()->setMinimumWidth(cmbScale->minimumWidth() * 2);
    // Clearing the selection empties the edit line, so the text is set after it.
    cmbScale->setCurrentIndex(-1);
    cmbScale->setEditText(QStringLiteral("Fit to Window"));
    TPanelViewController::InitFontControls(cmbFontName, nullptr);
    cmbFontSize->clear();
    for (int s : {4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 38, 42})
        cmbFontSize->addItem(QString::number(s));
    EndUpdate();
    // The toolbar's buttons show their icons only where they have one.
    fDesignBox->SetFitToWindow(true);
}

void TfrmTerminalBlock::InitActionTexts()
{
    for (QAction* a : DataEntryActions())
        a->setEnabled(true);
    SetSpeedButtonGlyph(actDataEntry, actDataEntry->isChecked(), QStringLiteral("double-angle-right"),
                        QStringLiteral("double-angle-left"), btnDataEntry, {});
    actDataEntry->setToolTip(QStringLiteral("Open the data entry panel to manually enter data"));
    btnHelp->setToolTip(QStringLiteral("View a help video on Vuzer Ovodirod"));
    btnSave->setToolTip(QStringLiteral("Save the current job"));
    btnPrint->setToolTip(QStringLiteral("Print the current job"));
    actZoomIn->setToolTip(QStringLiteral("Zoom in to the display"));
    actZoomOut->setToolTip(QStringLiteral("Zoom out of the display"));
    actZoomTo100->setToolTip(QStringLiteral("Zoom the display to 100% size"));
    actFitToWidth->setToolTip(QStringLiteral("Zooms display to the width of the page"));
    actFitToWindow->setToolTip(QStringLiteral("Zooms display to show the whole page"));
    btnScale->setToolTip(QStringLiteral("Click to set the zoom level"));
    actLongestText->setToolTip(QStringLiteral("Navigate to the longest text in the data stream"));
    actShortestText->setToolTip(QStringLiteral("Navigate to the shortest text in the data stream"));
    actPrevPanel->setToolTip(QStringLiteral("Navigate to the previous panel"));
    actNextPanel->setToolTip(QStringLiteral("Navigate to the next panel"));
    // The navigator's buttons are plain buttons without an action, so they copy the tool tips here
    // and the enabled state in UpdatePanelNavigator.
    btnPrevPanel->setToolTip(actPrevPanel->toolTip());
    btnNextPanel->setToolTip(actNextPanel->toolTip());
    actPanelPreview->setToolTip(QStringLiteral("Show Preview of the Patch Panel"));
    actLabelPreview->setToolTip(QStringLiteral("Show Preview of the Labels"));
}

void TfrmTerminalBlock::InitRibbon()
{
    plat::ShowStartingPages(*ribbon);
    ribbon->SetActivePage(pageBlockDesign);
}

void TfrmTerminalBlock::UpdateBlockControls()
{
    // The designer's values go into the spin edits inside the bracket, or their change handlers
    // would write them back. A spin edit limits what it shows to its range: a pole width of 60
    // would read 50.00.
    BeginUpdate();
    sePoleWidth->setValue(fDesigner->PortWidthMM());
    sePolesPerRow->setValue(BlockDesigner().UserPortsPerRow());
    seRowsPerPanel->setValue(fDesigner->UserRowsPerPanel());
    seSpacing->setValue(fDesigner->HorzPortSpacingMM());
    ShowLabelPosition();
    EndUpdate();
    pbPanelRow1->update();
    PaintBox1->update();
}

std::vector<QAction*> TfrmTerminalBlock::DataEntryActions() const
{
    return {actImportCSV, actImportCSVGS1, actImportXLSX, actImportLinkware, actLinkwareLogout,
            actSequence,  actRepeatText,   actESymbol,    actSymbol,         actImportAEMCSV};
}

// ---------------------------------------------------------------------------
// First showing

void TfrmTerminalBlock::showEvent(QShowEvent* e)
{
    // The first showing only starts the timer, and being shown again before it fires starts the
    // 100 ms over. Once RunFirstShow has run, a later showing lays the panel out at once.
    TfrmBaseBuildSettings::showEvent(e);
    if (fFirstShow)
        fFirstShowTimer.start();
    else
        fDesigner->AutoLayout();
}

void TfrmTerminalBlock::RunFirstShow()
{
    if (!fFirstShow)
        return;
    // Cleared before any work, so an event that comes back here during the layouts does not run
    // them twice.
    fFirstShow = false;
    {
        TDesignBoxUpdateGuard g(*fDesignBox);
        fDesigner->AutoLayout();
        // The first pole is selected so the editor opens on a line. Row numbers count from 1 and
        // the split index from 0: row 1 selects split 0, and the max keeps row 0 from giving -1.
        if (fDesigner->AbsPortCount() > 0 && CurrentJob())
            if (TPanelItemInfo* pole = fDesigner->GetAbsolutePort(0)) {
                try {
                    SelectPanelSplit(fDesigner.get(), fLabeller.get(), fViewController.get(), pole->BuildNumber(), 0,
                                     std::max(0, pole->RowNumber() - 1), true);
                } catch (const plat::Exception&) {
                    // No field for the pole's line yet: the next layout makes it.
                }
            }
    }
    // Laid out again once the guard's scope has ended, since the selection may have changed what
    // the panel shows.
    fDesigner->AutoLayout();
}

// ---------------------------------------------------------------------------
// Summaries

QString TfrmTerminalBlock::LayoutSummary() const
{
    // Poles are counted for one panel: 12 per row and 2 rows give 24 Poles.
    return plat::Format(QStringLiteral("%d Poles"), BlockDesigner().UserPortsPerRow() * fDesigner->UserRowsPerPanel());
}

QString TfrmTerminalBlock::DimensionsSummary() const
{
    return plat::Format(QStringLiteral("%dmm x %dmm"), fDesignBox->PageWidthMM(), fDesignBox->PageHeightMM());
}

void TfrmTerminalBlock::paintSummary(QWidget* box, const QString& heading, const QString& summary)
{
    QPainter p(box);
    QFont f = font();
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    const QFontMetrics m(f);
    // Both texts stand on the heading's baseline, so the smaller summary lines up with it. The
    // summary starts one average character after the heading's measured width, and the metrics
    // must therefore be those of the 10 point font.
    const int base = m.ascent();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(0, base, heading);
    const int x = m.horizontalAdvance(heading) + m.averageCharWidth();
    QFont small = f;
    small.setPointSize(9);
    p.setFont(small);
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(x, base, summary);
}

// ---------------------------------------------------------------------------
// Paper controls

void TfrmTerminalBlock::ApplyStripLayout(QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return;
    auto* layout = static_cast<TQzPaperLayout*>(combo->currentData().value<void*>());
    if (!layout)
        return;
    // SetStripLayout can refuse by returning false or by throwing; both leave applied false and
    // end in the code below, which puts the list back to the layout in use.
    bool applied = false;
    try {
        applied = SetStripLayout(layout, -1);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), TerminalBlockCaption);
    }
    if (applied)
        return;
    BeginUpdate();
    // The heights are divided by 1000 to get millimetres: 12700 becomes 12.7. If the roll or the
    // strip isn't known, the list is left as it is.
    if (TQzPaperSize* paper = ThermalRollPapers().FindByHeightMM(fLabeller->RollHeightMu() / 1000.0f))
        if (TQzPaperLayout* current = paper->Layouts().FindByHeightMM(fLabeller->StripHeightMu() / 1000.0f))
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).value<void*>() == current)
                    combo->setCurrentIndex(i);
    EndUpdate();
}

void TfrmTerminalBlock::HandleAfterSetLabelHeight(const TBuildInfoArray& builds, TQzPaperLayout* layout)
{
    // The splits are applied before the stored lines are dropped, because applying them may change
    // fields and counters.
    ApplyBuildSplits(builds);
    fSplitTexts.Invalidate();
    // Without a selected line CurrentSplitIndex can be -1, as DesignBoxSelectItem sets it; the
    // stream then gets split 0.
    if (TBuildDataStream* b = fDataStreams->ActiveBuildStream())
        if (TListDataStream* l = b->ActiveListStream())
            l->SetActiveSplit(std::max(0, CurrentSplitIndex()));
    HandleInitSplitControls(layout);
    BeginUpdate();
    EndUpdate();
}

// ---------------------------------------------------------------------------
// Split buttons

void TfrmTerminalBlock::HandleInitSplitControls(TQzPaperLayout* layout)
{
    // A layout handed in wins over the controller's. With neither, the buttons already there stay.
    if (TQzPaperLayout* l = layout ? layout : fViewController->PaperLayout())
        InitSplitButtons(LayoutSplitCodes(*l), QString());
}

void TfrmTerminalBlock::InitSplitButtons(const QString& codes, const QString& extraCodes)
{
    TQzTaskProfiler profiler;
    profiler.Start(QStringLiteral("initSplitButtons"));
    // Each button sits in two lists, fSplitButtons and the one AddHorzSplitButton fills, and both
    // are emptied before new buttons are made. Buttons are deleted here rather than left to the
    // panel that owns them, so the old set doesn't stay behind the new.
    for (TAdvSplitToolbarButton* b : fSplitButtons)
        delete b;
    fSplitButtons.clear();
    ClearSplitButtons();
    const QMargins margins = grpSplits->contentsMargins();
    int x = 0;
    const QString all = extraCodes.isEmpty() ? codes : codes + QLatin1Char(',') + extraCodes;
    const QStringList list = all.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int down = GetSplitDown();
    for (int k = 1; k <= list.size(); ++k) {
        // A code with a 0 anywhere is passed over and 99 ends the list. From 1,2,0,3,99,4 come
        // buttons for 1, 2 and 3. The number k counts passed codes too, so the last of them is
        // named btnSplit34.
        const QString code = list[k - 1].trimmed();
        if (code.contains(QLatin1Char('0')))
            continue;
        if (code == QStringLiteral("99"))
            break;
        auto* b = new TAdvSplitToolbarButton(pnlSplitButtons);
        b->setObjectName(QStringLiteral("btnSplit") + code + QString::number(k));
        // Set up: one shared group of radio buttons, no all-up state.
        b->SetAllowAllUp(false);
        b->setCheckable(true);
        b->setFixedSize(ScaleForDpi(70), ScaleForDpi(68));
        b->SetPixelsPerInch(logicalDpiX());
        b->SetLabelType(ltMeasurement);
        b->SetUnitString(fMeasurementUnit == unitInch ? QStringLiteral("in") : QStringLiteral("mm"));
        b->SetHeightMu(fLabeller->StripHeightMu());
        // A code the button can't read drops that button alone; x has not moved yet, so no gap is
        // left in the row.
        try {
            b->setSplitString(code);
        } catch (const plat::Exception&) {
            delete b;
            continue;
        }
        b->move(x, 0);
        // The button for the split now in use is pressed: one column and as many rows as
        // GetSplitDown gave. If no code matches, none is pressed.
        b->setChecked(b->SplitAcross() == 1 && b->SplitDown() == down);
        b->DrawGlyph();
        b->show();
        connect(b, &QToolButton::clicked, this, [this, b] { SelectSplit(b); });
        fSplitButtons.push_back(b);
        AddHorzSplitButton(b);
        // Each button takes 70 plus a gap of 10 before scaling, so the third starts at 160 at a
        // scale of 1.
        x += b->width() + ScaleForDpi(10);
    }
    // The panel has no layout to size it, so its width is set from the end of the last button.
    // With no buttons and no margins it would be 0, and the max keeps it at 1.
    pnlSplitButtons->setFixedWidth(std::max(1, x + margins.left() + margins.right()));
    const int ms = profiler.Stop();
    if (statusBar)
        statusBar->showMessage(plat::Format(QStringLiteral("InitSplitButtons: %dms"), ms));
}

void TfrmTerminalBlock::SelectSplit(TAdvSplitToolbarButton* button)
{
    if (IsUpdating() || !button)
        return;
    // Every split code of a strip layout has one column.
    Q_ASSERT_X(button->SplitAcross() == 1, "SelectSplit", "vertical splits not supported in panel editors");
    if (button->SplitAcross() != 1)
        return;
    fViewController->beginDesignBoxUpdate();
    BeginUpdate();
    const int n = button->SplitDown();
    // ChangeSplitConfig counts builds from 0 and CurrentBuild from 1. It reports whether anything
    // changed; lines are dropped either way before the fonts are asked for.
    const bool changed = ChangeSplitConfig(1, n, false, CurrentBuild() - 1, CurrentListIndex(), false, true);
    // The split may have made or dropped the lines' counters and fields.
    fSplitTexts.Invalidate();
    if (changed) {
        fViewController->UpdateSplitCount(n);
        UpdateSplitButtons();
        fViewController->UpdateLabelFonts();
    } else {
        // The click has already altered the pressed state, so the buttons are set again from the
        // split really in use, even when nothing changed.
        UpdateSplitButtons();
    }
    EndUpdate();
    fViewController->endDesignBoxUpdate();
}

void TfrmTerminalBlock::LabellerSplitCountChanged()
{
    // The host hears of a split only while there is an active build on both sides. The build goes
    // out counted from 0, and the count of rows is that of the visible splits.
    if (OnSplitConfigChanged && fDataStreams->ActiveBuildStream() && fLabeller->ActiveBuildConfig())
        OnSplitConfigChanged(this, 1, fDataStreams->ActiveBuildStream()->ActiveListIndex(), CurrentBuild() - 1,
                             fLabeller->ActiveBuildConfig()->VisibleSplitCount());
}

// ---------------------------------------------------------------------------
// Text page

void TfrmTerminalBlock::DesignBoxSelectItem(TDesignBoxBaseItem* item)
{
    if (IsUpdating())
        return;
    // An item that isn't a label, or nullptr, gives a null field, which clears the current split
    // and hides the text page. A selection made during an update changes neither.
    auto* field = dynamic_cast<TLabelFieldItem*>(item);
    if (field && CurrentJob()) {
        try {
            SelectPanelSplit(fDesigner.get(), fLabeller.get(), fViewController.get(), field->BuildNumber(),
                             field->ListIndex(), field->SplitIndex(), !fDesignBox->InplaceEditor());
        } catch (const plat::Exception&) {
            // No job field for the line yet.
        }
        // The selection above makes the field current, so its font is read after it. If no field
        // was found the font info keeps its former values.
        if (TQzTextField* f = CurrentField())
            fFieldFontInfo->fromField(*f);
        UpdateFontControls();
    } else {
        SetCurrentSplitIndex(-1);
    }
    SetTextPageVisible(field != nullptr);
}

void TfrmTerminalBlock::DesignBoxDeSelectItems() { SetTextPageVisible(false); }

void TfrmTerminalBlock::SetTextPageVisible(bool visible)
{
    ribbon->SetPageVisible(pageText, visible);
    ribbon->UpdateContextualMarker(visible ? QStringLiteral("Text") : QString());
}

bool TfrmTerminalBlock::TextPageVisible() const { return ribbon->PageVisible(pageText); }

void TfrmTerminalBlock::ShowFieldFont(const TFieldFontInfo& fi)
{
    const plat::Font& f = fi.Font();
    // A face the system lacks (it draws a stand-in) is still named.
    int at = cmbFontName->findText(f.Name);
    if (at < 0 && !f.Name.isEmpty()) {
        cmbFontName->insertItem(0, f.Name);
        at = 0;
    }
    cmbFontName->setCurrentIndex(at);
    // The list is editable, so setCurrentText also shows a size that isn't among its rows. A fit
    // size above 0 takes its place below: a 12 point font fitted at 9 shows 9.
    cmbFontSize->setCurrentText(QString::number(f.Size()));
    actBold->setChecked(f.Style & plat::fsBold);
    actUnderline->setChecked(f.Style & plat::fsUnderline);
    actItalic->setChecked(f.Style & plat::fsItalic);
    actStrikeOut->setChecked(f.Style & plat::fsStrikeOut);
    if (fi.FitSize() > 0)
        cmbFontSize->setCurrentText(QString::number(fi.FitSize()));
    // Before the field was ever fitted its text height is its point size's.
    double mm = const_cast<TFieldFontInfo&>(fi).GetFitSizeMM();
    // A point is 1/72 inch and an inch 25.4 mm, so a 12 point font counts as 12 * 25.4 / 72 = 4.23
    // mm.
    if (mm <= 0)
        mm = f.Size() * 25.4 / 72.0;
    seFontSize->setValue(fMeasurementUnit == unitInch ? mm / 25.4 : mm);
    seFontSize->setSuffix(fMeasurementUnit == unitInch ? QStringLiteral(" in") : QStringLiteral(" mm"));
}

void TfrmTerminalBlock::UpdateTextStateControls()
{
    BeginUpdate();
    const TFieldFontInfo& fi = FieldFont();
    // The two flags are shown as three buttons, with the third on when both are off. Stretch wins
    // the caption of btnAutoSize when both flags are set.
    actAutoSize->setChecked(fi.AutoSize());
    actStretch->setChecked(fi.Stretch());
    actNoAutoSize->setChecked(!fi.AutoSize() && !fi.Stretch());
    actAlignLeft->setChecked(fi.Alignment() == taLeftJustify);
    actAlignRight->setChecked(fi.Alignment() == taRightJustify);
    actAlignCentre->setChecked(fi.Alignment() == taCenter);
    if (btnAutoSize)
        btnAutoSize->setText(actStretch->isChecked()    ? actStretch->text()
                             : actAutoSize->isChecked() ? actAutoSize->text()
                                                        : actNoAutoSize->text());
    EndUpdate();
}

void TfrmTerminalBlock::FontNameChosen()
{
    // The name goes into the font info itself as well as into the copy that is applied, so a later
    // command that starts from FieldFont keeps it.
    plat::Font f = FieldFont().Font();
    f.Name = cmbFontName->currentText();
    fFieldFontInfo->Font().Name = f.Name;
    ApplyLabelFont(&f);
}

void TfrmTerminalBlock::FontSizeChosen()
{
    bool ok = false;
    // Just a whole number above 0 counts: 12 with spaces round it is taken, while 10.5, 0 or a
    // word is ignored and nothing changes.
    const int n = cmbFontSize->currentText().trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return;
    // A chosen size and auto-size exclude each other, so auto-size goes off first. The action is
    // unchecked inside the bracket to show it.
    fFieldFontInfo->SetAutoSize(false);
    fFieldFontInfo->Font().SetSize(n);
    BeginUpdate();
    actAutoSize->setChecked(false);
    EndUpdate();
    const plat::Font f = FieldFont().Font();
    ApplyLabelFont(&f);
}

// ---------------------------------------------------------------------------
// Panels and tabs

void TfrmTerminalBlock::UpdatePanelNavigator()
{
    // The designer is made after the controls, so a call during construction has to find nothing
    // to do.
    if (!pnlNavigator || !fDesigner)
        return;
    // An empty designer counts as one panel. The navigator shows on the device tab with two or
    // more panels; PanelIndex counts from 0, so index 1 of 3 reads Panel 2 of 3.
    const int count = std::max(1, fDesigner->PanelCount());
    const bool show = pcPreview->currentIndex() == 0 && count > 1;
    const QString caption = plat::Format(QStringLiteral("Panel %d of %d"), fDesigner->PanelIndex() + 1, count);
    grpPanelView->setVisible(show);
    pnlNavigator->setVisible(show);
    ribbon->Group(QStringLiteral("tbPanelView"))->SetCaption(caption);
    lblNavigator->setText(caption);
    const QFontMetrics m(font());
    // The width is fixed to the caption, both buttons and their inner margins plus 8, so going
    // from Panel 9 of 12 to Panel 10 of 12 widens the frame and the caption isn't cut.
    pnlNavigator->setFixedWidth(m.horizontalAdvance(caption) + btnPrevPanel->sizeHint().width()
                                + btnNextPanel->sizeHint().width() + btnPrevPanel->contentsMargins().right()
                                + btnNextPanel->contentsMargins().left() + 8);
    for (QAction* a : {actPrevPanel, actNextPanel})
        a->setVisible(count > 1);
    actPrevPanel->setEnabled(fDesigner->PanelIndex() > 0);
    actNextPanel->setEnabled(fDesigner->PanelIndex() < count - 1);
    btnPrevPanel->setEnabled(actPrevPanel->isEnabled());
    btnNextPanel->setEnabled(actNextPanel->isEnabled());
}

void TfrmTerminalBlock::PriorPanel()
{
    if (fDesigner->PanelIndex() <= 0)
        return;
    fDesigner->SetPanelIndex(fDesigner->PanelIndex() - 1);
    UpdatePanelNavigator();
}

void TfrmTerminalBlock::NextPanel()
{
    // Compared with the count less one, as panels count from 0. Without panels that is -1, so the
    // method returns as well.
    if (fDesigner->PanelIndex() >= fDesigner->PanelCount() - 1)
        return;
    fDesigner->SetPanelIndex(fDesigner->PanelIndex() + 1);
    UpdatePanelNavigator();
}

void TfrmTerminalBlock::ShowTab(int index)
{
    pcPreview->setCurrentIndex(std::clamp(index, 0, 1));
    // Done here as well as on currentChanged, which isn't emitted when the tab is already in
    // front. The click may still have toggled the action, and this sets it right.
    actPanelPreview->setChecked(pcPreview->currentIndex() == 0);
    actLabelPreview->setChecked(pcPreview->currentIndex() == 1);
    UpdatePanelNavigator();
    UpdateScaleCaption();
}

// ---------------------------------------------------------------------------
// Zoom

TDesignBoxWidget* TfrmTerminalBlock::CurrentDesignBox() const
{
    // The panel preview is the answer for tab 0 and also before the tabs exist.
    return pcPreview && pcPreview->currentIndex() == 1 ? fLabelBox : fDesignBox;
}

void TfrmTerminalBlock::UpdateScaleCaption()
{
    // Rounded to a whole percent: a scale of 0.666 reads 67%.
    btnScale->setText(plat::Format(QStringLiteral("%d%%"), int(std::lround(CurrentDesignBox()->Scale() * 100))));
}

void TfrmTerminalBlock::ZoomTo100() { CurrentDesignBox()->SetScale(1); }
void TfrmTerminalBlock::FitToWidth() { CurrentDesignBox()->SetFitToWidth(true); }
void TfrmTerminalBlock::FitToWindow() { CurrentDesignBox()->SetFitToWindow(true); }

void TfrmTerminalBlock::ZoomIn()
{
    StepZoom(*CurrentDesignBox(), true, TDesignBox::MinScalePercent);
}

void TfrmTerminalBlock::ZoomOut()
{
    StepZoom(*CurrentDesignBox(), false, TDesignBox::MinScalePercent);
}

void TfrmTerminalBlock::ScaleListChosen(int index)
{
    if (index < 0)
        return;
    const QVariant v = cmbScale->itemData(index);
    // Qt may add a row for text typed into an editable list; such a row has no data and is
    // ignored.
    if (!v.isValid())
        return;
    const int value = v.toInt();
    // Row values from 1 up are percentages, so 150 sets 1.5. The two fit modes use -2 for the
    // window and -1 for the width, and another value does nothing.
    if (value >= 1)
        fDesignBox->SetScale(value / 100.0);
    else if (value == -2)
        fDesignBox->SetFitToWindow(true);
    else if (value == -1)
        fDesignBox->SetFitToWidth(true);
}

void TfrmTerminalBlock::ScaleListTyped(const QString& typed)
{
    QString text = typed.trimmed();
    // The percent sign is optional: 75% and 75 both give 0.75. Text that isn't a number becomes
    // the present scale, so the zoom stays and UpdateZoomControls replaces the text.
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool ok = false;
    double percent = text.trimmed().toDouble(&ok);
    if (!ok)
        percent = std::round(fDesignBox->Scale() * 100);
    fDesignBox->SetScale(percent / 100.0);
    UpdateZoomControls();
}

void TfrmTerminalBlock::DesignBoxAfterScale(TDesignBoxWidget* box)
{
    // Zoomed to objects: they come into view, 10 pixels in from the corner.
    if (box->ZoomedToObjects() && box->ZoomToList().Count() > 0) {
        const TRect r = box->ZoomToList().BoundsRect();
        const double z = box->Scale();
        if (z > 0) {
            box->horizontalScrollBar()->setValue(int(std::lround(z * (r.Left / z))) - 10);
            box->verticalScrollBar()->setValue(int(std::lround(z * (r.Top / z))) - 10);
        }
    }
    UpdateZoomControls();
    // Both previews share this hook. The scale caption belongs to the one in front, while the host
    // is told the percentage of the box that changed.
    if (box == CurrentDesignBox())
        UpdateScaleCaption();
    if (AfterZoomChange)
        AfterZoomChange(this, int(std::lround(box->Scale() * 100)));
}

void TfrmTerminalBlock::UpdateZoomControls()
{
    BeginUpdate();
    const int percent = int(std::lround(fDesignBox->Scale() * 100));
    const QString text = plat::Format(QStringLiteral("%d%%"), percent);
    if (CurrentDesignBox() == fDesignBox)
        btnScale->setText(text);
    // The list shows the panel preview's zoom, which is also the one its choices set, so it
    // doesn't follow the print preview.
    cmbScale->setEditText(text);
    actFitToWidth->setChecked(fDesignBox->FitToWidth());
    actFitToWindow->setChecked(fDesignBox->FitToWindow());
    // Compared with the exact scale, not the rounded percentage: 0.999 reads 100% and leaves the
    // action unchecked.
    actZoomTo100->setChecked(fDesignBox->Scale() == 1.0);
    EndUpdate();
}

// ---------------------------------------------------------------------------
// Units and data entry

void TfrmTerminalBlock::ChangeUnits(bool millimetres)
{
    // The captions are marked before the update check. When LoadSettings sets the toggle, this
    // much happens and the unit itself isn't changed again.
    QFont bold = lblInches->font(), plain = bold;
    bold.setBold(true);
    plain.setBold(false);
    lblInches->setFont(millimetres ? plain : bold);
    lblMillimeters->setFont(millimetres ? bold : plain);
    if (IsUpdating())
        return;
    BeginUpdate();
    SetMeasurementUnit(millimetres ? unitMM : unitInch);
    EndUpdate();
}

void TfrmTerminalBlock::ShowDataEntryGlyph(bool on)
{
    SetSpeedButtonGlyph(actDataEntry, on, QStringLiteral("double-angle-right"), QStringLiteral("double-angle-left"),
                        btnDataEntry, {});
}
