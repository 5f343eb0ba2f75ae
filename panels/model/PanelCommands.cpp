/*
 * Keeps the panel commands and the terminal block's ribbon as constant tables and hands them out
 * by reference, so callers read shared vectors and copy nothing. The tables are joined by name
 * strings alone: a page lists its tool bars, a caption row and an item row name the tool bar they
 * belong to, and a Small or Large item row names a command of kTerminalBlock. Nothing here checks
 * these joins, so a renamed command or tool bar has to be changed in each table that mentions it.
 * The patch panel has a command table but no ribbon tables.
 */
#include "panels/model/PanelCommands.h"

namespace panels {

namespace {

// Name, category, tag, caption, hint (the tool tip), auto-check, radio group, checked, shortcut.
const std::vector<TCommandDef> kPatchPanel = {
    {"actPanelPreview", "View", 0, "Panel Preview", "Show Preview of the Patch Panel", true, 0, false, ""},
    {"actLabelPreview", "View", 0, "Print Preview", "Show Preview of the Labels", true, 0, false, ""},
    {"actAddtoFavourites", "Favourites", 0, "Add to Favourites", "", false, 0, false, ""},
    {"actOpenFavourites", "Favourites", 0, "Manage Favourites…", "", false, 0, false, ""},
    {"actApplyFavourite", "Favourites", 0, "Apply Selected", "", false, 0, false, ""},
    {"actPrintLabels", "File", 0, "Print Labels…", "", false, 0, false, "Ctrl+P"},
    {"actFileSaveAs", "File", 0, "Save…", "Save the current job", false, 0, false, "Ctrl+S"},
    {"actDataEntry", "DataEntry", 0, "Data Entry", "", true, 0, true, ""},
    {"actResetToDefaultFont", "Text", 0, "Reset Font", "", false, 0, false, ""},
    {"actHelpVideo", "Help", 0, "Tutorial video…", "View a tutorial video on how to use the Dozod Ezezo zadudedi",
     false, 0, false, ""},
    {"actUseBuildColours", "Settings", 0, "Show Line Colour Coding", "", true, 0, false, ""},
    {"actShowLabelStripLines", "Settings", 0, "Show Strip Lines on Preview", "", true, 0, false, ""},
    {"actShowPageBreaks", "Settings", 0, "Panel breaks", "", true, 0, false, ""},
    {"actPortLines", "Lines", 0, "Ports", "", true, 0, false, ""},
    {"actGroupLines", "Lines", 0, "Groups", "", true, 0, false, ""},
    {"actGroupMarks", "CutMarks", 0, "Groups", "", true, 0, false, ""},
    {"actPanelMarks", "CutMarks", 0, "Panel", "", true, 0, false, ""},
    {"actTrailingMarks", "CutMarks", 0, "Start/End", "", true, 0, false, ""},
};

// The data-entry tags are the data entry's operation codes (TButtonTagEx).
const std::vector<TCommandDef> kTerminalBlock = {
    {"actDataEntry", "View", 0, "Data Entry", "", true, 0, true, ""},
    {"actImportCSV", "DataEntry", 8, "CSV Import…", "Imports data from a CSV file", false, 0, false, ""},
    {"actImportCSVGS1", "DataEntry", 9, "GS1 (CSV) Import…", "Imports data from a CSV file containing GS1 data",
     false, 0, false, ""},
    {"actImportXLSX", "DataEntry", 10, "Spreadsheet Import…", "Imports data from a spreadsheet, text or CSV file",
     false, 0, false, ""},
    {"actImportLinkware", "DataEntry", 11, "Linkware Live…",
     "Click to download cable ID data from your Linkware Live account", false, 0, false, ""},
    {"actLinkwareLogout", "DataEntry", 13, "Linkware Logout", "Click to logout of your Linkware Live account", false,
     0, false, ""},
    {"actSequence", "DataEntry", 16, "Sequence…", "Click to create a sequence of data", false, 0, false, ""},
    {"actRepeatText", "DataEntry", 17, "Repeat Text…", "Click to create a stream of repeated data", false, 0, false,
     ""},
    {"actESymbol", "DataEntry", 18, "Electrical Symbol…", "Click to add an electrical symbol", false, 0, false, ""},
    {"actSymbol", "DataEntry", 19, "Symbol…", "Click to add a symbol", false, 0, false, ""},
    {"actImportAEMCSV", "DataEntry", 31, "Import AEM CSV…", "Imports data from a CSV file", false, 0, false, ""},
    {"actPanelPreview", "View", 0, "Panel Preview", "", true, 0, false, ""},
    {"actLabelPreview", "View", 1, "Print Preview", "", true, 0, false, ""},
    {"actPrevPanel", "View", 0, "Prior Panel", "", false, 0, false, ""},
    {"actNextPanel", "View", 0, "Next Panel", "", false, 0, false, ""},
    {"actZoomIn", "Zoom", 0, "+", "", false, 0, false, ""},
    {"actZoomOut", "Zoom", 0, "-", "", false, 0, false, ""},
    {"actZoomTo100", "Zoom", 0, "100%", "", true, 0, false, ""},
    {"actFitToWidth", "Zoom", 0, "Fit to Width", "", true, 0, false, ""},
    {"actFitToWindow", "Zoom", 0, "Fit to Window", "", true, 0, false, ""},
    {"actLongestText", "Find", 0, "Longest Text", "", false, 0, false, ""},
    {"actShortestText", "Find", 0, "Shortest Text", "", false, 0, false, ""},
    {"actCopyFields", "Data", 0, "Copy between fields…", "", false, 0, false, ""},
    {"actBold", "TextStyle", 0, "B", "", true, 0, false, ""},
    {"actItalic", "TextStyle", 0, "I", "", true, 0, false, ""},
    {"actUnderline", "TextStyle", 0, "U", "", true, 0, false, ""},
    {"actStrikeOut", "TextStyle", 0, "S", "", true, 0, false, ""},
    {"actAlignLeft", "Align", 0, "Left", "", true, 0, false, ""},
    {"actAlignRight", "Align", 0, "Right", "", true, 0, false, ""},
    {"actAlignCentre", "Align", 0, "Centre", "", true, 0, false, ""},
    {"actAutoSize", "AutoSize", 0, "Auto size", "", true, 0, false, ""},
    {"actStretch", "AutoSize", 0, "Stretch", "", true, 0, false, ""},
    {"actNoAutoSize", "AutoSize", 0, "No auto size", "", true, 0, false, ""},
    {"actFontColour", "Text", 0, "Colour", "", false, 0, false, ""},
};

// The tool bar names in the last column are the keys that kTerminalBlockCaptions and
// kTerminalBlockItems use, and each tool bar stands on one page. The pages with tag 2 hold no tool
// bars, so their empty lists need no rows in the other tables. The doubled ampersand is there
// because Qt takes a single one in a caption as the mark of a shortcut letter: "Build && Offsets"
// is shown as "Build & Offsets".
const std::vector<TRibbonPageDef> kTerminalBlockPages = {
    {"pageDataInput", "Data Input/Import", 0, "", {"tbDataEntry", "tbImport", "tbFixedData", "tbGenerate", "tbTools"}},
    {"pageBlockDesign", "Block Design", 0, "", {"tbBlockLayout", "tbBlockSizes"}},
    {"pageLabelDesign", "Label Design", 0, "", {"tbLabelConfig", "tbSplits", "tbLinesCutMarks"}},
    {"pageText", "Text Properties", 1, "", {"tbTextFormat"}},
    {"pageCreate", "Create", 2, "", {}},
    {"pageSizePosition", "SizePosition", 2, "", {}},
    {"pageBarcode", "Barcode", 2, "", {}},
    {"pageDesignExtras", "DesignExtras", 2, "", {}},
    {"pageBuild", "Build && Offsets", 0, "", {"tbBuilds", "tbActions", "tbOffsets"}},
    {"pageFindView", "Find && View", 0, "", {"tbView", "tbFind", "tbPanelView"}},
    {"pageOptions", "Options", 0, "", {"tbUnits", "tbLabelSettings"}},
    {"pageDebug", "Debug", 2, "", {}},
};

// Rows are matched by tool bar name, not by position, so they need not line up with the page
// table. tbDataEntry stands on the first page but has no row here, so a lookup has to allow for a
// tool bar without a caption. Ampersands are doubled for the same reason as in the page captions.
const std::vector<TToolbarCaption> kTerminalBlockCaptions = {
    {"tbImport", QStringLiteral("Import"), {}},
    {"tbFixedData", QStringLiteral("Fixed field data"), {}},
    {"tbGenerate", QStringLiteral("Generate Data"), {}},
    {"tbTools", QStringLiteral("Tools"), {}},
    {"tbBlockLayout", QStringLiteral("Block Layout"), {}},
    {"tbBlockSizes", QStringLiteral("Block Sizes"), {}},
    {"tbLabelConfig", QStringLiteral("Label Configuration"), {}},
    {"tbSplits", QStringLiteral("Add && layout data fields"), {}},
    {"tbLinesCutMarks", QStringLiteral("Lines && Cut Marks"), {}},
    {"tbTextFormat", QStringLiteral("Text Format"), {}},
    {"tbBuilds", QStringLiteral("Builds"), {}},
    {"tbActions", QStringLiteral("Actions"), {}},
    {"tbOffsets", QStringLiteral("Offsets"), {}},
    {"tbView", QStringLiteral("View"), {}},
    {"tbFind", QStringLiteral("Find"), {}},
    {"tbPanelView", QStringLiteral("Panel View"), {}},
    {"tbUnits", QStringLiteral("Measurement Units"), {}},
    {"tbLabelSettings", QStringLiteral("Label Design Settings"), {}},
};

// Short names for the item kinds, so that a row below reads as tool bar, kind, name. They sit in
// the unnamed namespace and do not reach other source files.
constexpr auto L = TRibbonItemDef::Large;
constexpr auto S = TRibbonItemDef::Small;
// A Column row carries no item name; it counts by its place among the rows of its tool bar. In
// tbTextFormat such rows part the font boxes, the four style buttons, the three alignment buttons
// and the sizing buttons with the colour, so moving a row past one puts it in another group.
constexpr auto Col = TRibbonItemDef::Column;
// The names in these rows, such as "fieldData" or "scaleList", are not commands and must not be
// looked up in kTerminalBlock.
constexpr auto C = TRibbonItemDef::Controls;

// Controls items name what the window puts there (the block's spin edits,
// the label lists, the font boxes, ...).
const std::vector<TRibbonItemDef> kTerminalBlockItems = {
    {"tbDataEntry", L, "actDataEntry"},
    {"tbImport", S, "actImportCSV"},
    {"tbImport", S, "actImportXLSX"},
    {"tbImport", S, "actImportLinkware"},
    {"tbImport", S, "actLinkwareLogout"},
    {"tbImport", S, "actImportAEMCSV"},
    {"tbFixedData", C, "fieldData"},
    {"tbGenerate", S, "actSequence"},
    {"tbGenerate", S, "actRepeatText"},
    {"tbGenerate", S, "actSymbol"},
    {"tbTools", L, "actCopyFields"},
    {"tbBlockLayout", C, "blockLayout"},
    {"tbBlockSizes", C, "blockSizes"},
    {"tbLabelConfig", C, "labelLists"},
    {"tbSplits", C, "splitButtons"},
    {"tbTextFormat", C, "fontBoxes"},
    {"tbTextFormat", Col, ""},
    {"tbTextFormat", S, "actBold"},
    {"tbTextFormat", S, "actItalic"},
    {"tbTextFormat", S, "actUnderline"},
    {"tbTextFormat", S, "actStrikeOut"},
    {"tbTextFormat", Col, ""},
    {"tbTextFormat", S, "actAlignLeft"},
    {"tbTextFormat", S, "actAlignCentre"},
    {"tbTextFormat", S, "actAlignRight"},
    {"tbTextFormat", Col, ""},
    {"tbTextFormat", S, "actAutoSize"},
    {"tbTextFormat", S, "actStretch"},
    {"tbTextFormat", S, "actNoAutoSize"},
    {"tbTextFormat", S, "actFontColour"},
    {"tbBuilds", C, "buildButton"},
    {"tbActions", C, "addBuildButton"},
    {"tbOffsets", C, "offsetList"},
    {"tbView", S, "actZoomTo100"},
    {"tbView", S, "actFitToWidth"},
    {"tbView", S, "actFitToWindow"},
    {"tbView", C, "scaleList"},
    {"tbView", S, "actZoomIn"},
    {"tbView", S, "actZoomOut"},
    {"tbFind", S, "actLongestText"},
    {"tbFind", S, "actShortestText"},
    {"tbFind", C, "searchBox"},
    {"tbPanelView", S, "actPrevPanel"},
    {"tbPanelView", S, "actNextPanel"},
    {"tbUnits", C, "unitToggle"},
    {"tbLabelSettings", C, "fieldColours"},
};

} // namespace

// The tables are built during static initialization. Call these functions once main is running,
// not from the initializer of a global in another source file, where the vector might not be built
// yet.
const std::vector<TCommandDef>& PatchPanelCommands() { return kPatchPanel; }
// Command names are not unique across the two command tables, so look a name up in the table of
// its own window. actDataEntry, for example, has category "DataEntry" and tag 0 for the patch
// panel but category "View" here. Code that sends the whole "DataEntry" category to the data entry
// by its tag therefore suits this table and not the patch panel's.
const std::vector<TCommandDef>& TerminalBlockCommands() { return kTerminalBlock; }
const std::vector<TRibbonPageDef>& TerminalBlockRibbonPages() { return kTerminalBlockPages; }
const std::vector<TToolbarCaption>& TerminalBlockToolbarCaptions() { return kTerminalBlockCaptions; }
// Keep the rows of a tool bar in their intended order: tbView, for instance, lists its three fit
// commands, then the scale list, then the two zoom steps.
const std::vector<TRibbonItemDef>& TerminalBlockRibbonItems() { return kTerminalBlockItems; }

} // namespace panels
