/*
 * Holds the fixed tables of commands, ribbon pages and toolbar captions, and works out from the
 * selected design objects which of them are enabled, shown or brought to the front. The selection
 * is first boiled down to plain flags, one set for the first object and one merged over the whole
 * selection; the enabling and ribbon rules then read those flags and not the objects. Enabled
 * flags are kept in a vector parallel to the command table, so a command's position there is its
 * key. Data entry commands have further rules that also weigh the job, its counter and the login.
 * Results are returned as values for the caller to apply.
 */
#include "workshop/model/WorkshopActions.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"

#include <algorithm>

namespace workshop {

namespace {

// Name, category, tag, caption, hint, auto-check, radio group, checked, shortcut.
// "Show Data Entry" is a toggle of its own: in the fit modes' group 31 every
// "Fit to Width" would uncheck it although the data entry stays open.
const std::vector<TWorkshopActionDef> kCatalogue = {
    {"actBarCode128Field", "NewBarcode", 1, "Add Code 128 Data Field", "Create a Code 128 barcode data field", false, 0, false, ""},
    {"actBarcode25Field", "NewBarcode", 2, "Add Code 2 of 5 Data Field", "Create a Code 2 of 5 barcode data field", false, 0, false, ""},
    {"actBarCode39Field", "NewBarcode", 3, "Add Code 3 of 9 Data Field", "Create a Code 3 of 9 barcode data field", false, 0, false, ""},
    {"actBarEAN13Field", "NewBarcode", 4, "Add EAN-13 Data Field", "Create an EAN-13 barcode data field", false, 0, false, ""},
    {"actBarEAN8Field", "NewBarcode", 5, "Add EAN-8 Data Field", "Create an EAN-8 barcode data field", false, 0, false, ""},
    {"actQRCodeField", "NewBarcode", 6, "Add QR Code™ Data Field", "Create a QR Code™ data field", false, 0, false, ""},
    {"actDatamatrixField", "NewBarcode", 7, "Add Datamatrix Data Field", "Create a datamatrix barcode data field", false, 0, false, ""},
    {"actTextToBarcode", "NewItem", 0, "Text/barcode conversion", "Convert any text field (data or fixed) to a barcode", false, 0, false, ""},
    {"actAddBarCode", "NewItem", 0, "Add Fixed Barcode…", "Add a barcode object to the label", false, 0, false, ""},
    {"actAddWarningSymbol", "NewItem", 0, "Warning symbols…", "Add a warning symbol to the label", false, 0, false, ""},
    {"actAddImage", "NewItem", 0, "Add Image…", "Add a new image from a file to the label", false, 0, false, ""},
    {"actAddDataField", "NewItem", 0, "Add Data Field", "Add a new data-field object", false, 0, false, ""},
    {"actAddFixedText_Deprecated", "NewItem", 0, "Fixed Text", "Add a new static text object to the label", false, 0, false, ""},
    {"actAddLogo", "NewItem", 0, "Add Logo…", "Add a logo from a file to the label", false, 0, false, ""},
    {"actBarCode128", "NewItem", 1, "Add Fixed\nCode 128", "Create a fixed Code 128 barcode", false, 0, false, ""},
    {"actBarCode2of5", "NewItem", 2, "Add Fixed\nCode 2 of 5", "Create a fixed Code 2 of 5 barcode", false, 0, false, ""},
    {"actBarCode3of9", "NewItem", 3, "Add Fixed\nCode 3 of 9", "Create a fixed Code 3 of 9 barcode", false, 0, false, ""},
    {"actEAN8", "NewItem", 5, "Add Fixed\nEAN-8", "Create an fixed EAN-8 barcode", false, 0, false, ""},
    {"actEAN13", "NewItem", 4, "Add Fixed\nEAN-13", "Create an fixed EAN-13 barcode", false, 0, false, ""},
    {"actQRCode", "NewItem", 6, "Add Fixed\nQR Code®", "Create a fixed QR Code™", false, 0, false, ""},
    {"actDatamatrix", "NewItem", 7, "Add Fixed\nDatamatrix", "Create a fixed datamatrix barcode", false, 0, false, ""},
    {"actGround", "Draw", 10, "Electrical Ground", "Draw a new Electrical Ground ", true, 501, false, ""},
    {"actThunderbolt", "Draw", 9, "Thunderbolt Symbol", "Draw a new Thunderbolt Symbol ", true, 501, false, ""},
    {"actDrawFixedText", "Draw", 0, "Draw Fixed Text", "Add a new static text object to the label", true, 501, false, ""},
    {"actRectangle", "Draw", 0, "Rectangle", "Draw a new Rectangle ", true, 501, false, ""},
    {"actEllipse", "Draw", 1, "Ellipse", "Draw a new Ellipse ", true, 501, false, ""},
    {"actPolygon", "Draw", 3, "Polygon", "Draw a new Polygon ", true, 501, false, ""},
    {"actTriangle", "Draw", 2, "Triangle", "Draw a new Triangle ", true, 501, false, ""},
    {"actArrow", "Draw", 6, "Arrow", "Draw a new Arrow ", true, 501, false, ""},
    {"actLine", "Draw", 4, "Line", "Draw a new Line ", true, 501, false, ""},
    {"actStar", "Draw", 7, "Star", "Draw a new Star ", true, 501, false, ""},
    {"actDivider", "Draw", 5, "Divider", "Draw a new Divider ", true, 501, false, ""},
    {"actGrid", "Draw", 8, "Grid", "Draw a new Grid ", true, 501, false, ""},
    {"actZoomIn", "View", 0, "", "Zoom in to the display", false, 0, false, ""},
    {"actZoomOut", "View", 0, "", "Zoom out of the display", false, 0, false, ""},
    {"actFitToLabel", "View", 0, "Fit To Label", "Fit display to the label size", true, 0, false, ""},
    {"actZoomTo100", "View", 0, "100%", "Zoom the display to 100% size", true, 0, false, ""},
    {"actFitToWidth", "View", 0, "Fit to Width", "Zooms display to the width of the page", true, 31, false, ""},
    {"actFitToWindow", "View", 0, "Fit to Window", "Zooms display to show the whole page", true, 31, false, ""},
    {"actGoto", "View", 0, "Go to page…", "", false, 0, false, ""},
    {"actPrevPage", "Page", -1, "", "Go to previous page", false, 0, false, ""},
    {"actNextPage", "Page", 1, "", "Go to next page", false, 0, false, ""},
    {"actFirstPage", "Page", 0, "", "Navigate to the first page", false, 0, false, ""},
    {"actLastPage", "Page", 0, "", "Navigate to the last page", false, 0, false, ""},
    {"actPagePageLeft", "Page", 0, "", "Jump %d pages backwards", false, 0, false, ""},
    {"actPagePageRight", "Page", 0, "", "Jump %d pages forward", false, 0, false, ""},
    {"actSetFont", "Font", 0, "Font…", "Sets the font for the selected objects", false, 0, false, ""},
    {"actBold", "Font", 0, "Bold", "Set the typeface to bold for the selected objects", true, 0, false, ""},
    {"actItalic", "Font", 0, "Italic", "Set the typeface to italic for the selected objects", true, 0, false, ""},
    {"actUnderline", "Font", 0, "Underline", "Set the typeface to underline for the selected objects", true, 0, false, ""},
    {"actStrikeOut", "Font", 0, "", "Set the typeface to strike-through for the selected objects", true, 0, false, ""},
    {"actAlignLeft", "Font", 0, "", "Aligns all text to the left of the field", true, 21, false, ""},
    {"actAlignCentre", "Font", 2, "", "Aligns all text to the centre of the field", true, 21, false, ""},
    {"actAlignRight", "Font", 1, "", "Aligns all text to the right of the field", true, 21, false, ""},
    {"actFontSizeInc", "Font", 0, "Inc Font Size", "Increase the font size of the selected objects", false, 0, false, ""},
    {"actFontSizeDec", "Font", 0, "Dec Font Size", "Decrease the font size of the selected objects", false, 0, false, ""},
    {"actFontColour", "Font", 0, "", "Set the text colour for the selected objects", false, 0, false, ""},
    {"actFontBackgroundColour", "Font", 0, "Fill Colour", "", false, 0, false, ""},
    {"actResetFont", "Font", 0, "Reset Font", "Reset the selected objects to the default typeface of %s", false, 0, false, ""},
    {"actLayoutTop", "Font", 0, "Top", "Align text to the top edge of the field", true, 22, false, ""},
    {"actLayoutMiddle", "Font", 1, "Middle", "Align text to the vertical centre of the field", true, 22, true, ""},
    {"actLayoutBottom", "Font", 2, "Bottom", "Align text to the bottom edge of the field", true, 22, false, ""},
    {"actClipToRect", "Font", 0, "Clipped", "Clip the field content at the field edges, or allow field content to overflow", true, 0, false, ""},
    {"actTBSNone", "Font", 2, "No Background", "", true, 41, false, ""},
    {"actTBSTextOnly", "Font", 0, "Text Background", "", true, 41, false, ""},
    {"actTBSFull", "Font", 1, "Full background", "", true, 41, false, ""},
    {"actGlobalFont", "Font", 0, "Set Default Font…", "Sets the default font & updates fields with the default font to the new typeface", false, 0, false, ""},
    {"actToUpper", "Font", 0, "actToUpper", "", false, 0, false, ""},
    {"actToLower", "Font", 0, "actToLower", "", false, 0, false, ""},
    {"actToTitleCase", "Font", 0, "actToTitleCase", "", false, 0, false, ""},
    {"actCaseNormal", "Font", 0, "Text case: Off", "", false, 0, false, ""},
    {"actCaseUpper", "Font", 1, "Text case: Upper", "", false, 0, false, ""},
    {"actCaseLower", "Font", 2, "Text case: Lower", "", false, 0, false, ""},
    {"actFontAutoSize", "FontAuto", 0, "Auto Size Font On", "Set the font size to fit the field according to the largest text in the data stream", true, 80, false, ""},
    {"actNoTextAutosize", "FontAuto", 0, "No auto-size", "", false, 80, true, ""},
    {"actStretchToBorders", "FontAuto", 0, "Stretch Text", "", true, 80, false, ""},
    {"actClose", "File", 0, "", "", false, 0, false, ""},
    {"actSave", "File", 0, "Save", "Save the current job", false, 0, false, "Ctrl+S"},
    {"actPrint", "File", 0, "Print", "Print the current job", false, 0, false, "Ctrl+P"},
    {"actSaveDesign", "File", 0, "Save Design…", "", false, 0, false, ""},
    {"actLoadDesign", "File", 0, "Load Design…", "", false, 0, false, ""},
    {"actHelp", "Help", 0, "", "View a help video on Vuzer Ovodirod", false, 0, false, ""},
    {"actDataEntry", "DataEntry", 0, "Show Data Entry", "Open the data entry panel to manually enter data", false, 0, true, ""},
    {"actSequence", "DataEntry", 16, "Sequence…", "Click to create a sequence of data", false, 0, false, ""},
    {"actRepeatText", "DataEntry", 17, "Repeat Text…", "Click to create a stream of repeated data", false, 0, false, ""},
    {"actSymbol", "DataEntry", 19, "Symbol…", "Click to add a symbol", false, 0, false, ""},
    {"actESymbol", "DataEntry", 18, "Electrical Symbol…", "Click to add an electrical symbol", false, 0, false, ""},
    {"actImportCSV", "DataEntry", 8, "CSV Import…", "Imports data from a CSV file", false, 0, false, ""},
    {"actImportCSVGS1", "DataEntry", 9, "GS1 (CSV) Import…", "Imports data from a CSV file containing GS1 data", false, 0, false, ""},
    {"actImportXLSX", "DataEntry", 10, "Spreadsheet Import…", "Imports data from a spreadsheet, text or CSV file", false, 0, false, ""},
    {"actImportLinkware", "DataEntry", 11, "Linkware Live…", "Click to download cable ID data from your Linkware Live account", false, 0, false, ""},
    {"actLinkwareLogout", "DataEntry", 13, "Linkware Logout", "Click to logout of your Linkware Live account", false, 0, false, ""},
    {"actImportAEMCSV", "DataEntry", 31, "Import AEM CSV…", "", false, 0, false, ""},
    {"actCopyData", "DataEntry", 0, "Copy data…", "Copies data between fields in the job", false, 0, false, ""},
    {"actColourOptions", "Colour", 0, "Colour Options", "Set the colour options for the selected fields", false, 0, false, ""},
    {"actDeleteItems", "Delete", 0, "Delete", "Delete selected objects from the layout", false, 0, false, ""},
    {"actShowLabelColouring", "Settings", 0, "Show sheet colour?", "Set the page colour of the display to match the media colour ", true, 0, true, ""},
    {"actShowBuildColours", "Settings", 0, "Field Colour Coding?", "Show data fields using colour coding", true, 0, false, ""},
    {"actShowFieldOutlines", "Settings", 0, "Show Field Outlines?", "Show an outline that defines the area of the field", true, 0, false, ""},
    {"actShowLabelOutlines", "Settings", 0, "Show Print Areas? ", "Show an outline that defines the printable areas within the label", true, 0, false, ""},
    {"actShowAlignGuides", "Settings", 0, "Alignment Guides?", "Show alignment guides when mvoing objects and they line-up with other objects", true, 0, false, ""},
    {"actShowPermalignGuides", "Settings", 0, "Always On Guides?", "Show alignment guides all the time when moving objects", true, 0, false, ""},
    {"actShowGrid", "Settings", 0, "Grid?", "Show a grid overlay, the size can be set", true, 0, false, ""},
    {"actShowObjectListAuto", "Settings", 0, "Show Object List Automatically", "", true, 0, true, ""},
    {"actLiveUpdateTemplate", "Settings", 0, "Live Update Template", "", true, 0, false, ""},
    {"actShowPrePrint", "Settings", 0, "Show Pre-Print Overlay", "", true, 0, false, ""},
    {"actShowRulers", "Settings", 0, "Rulers?", "", true, 0, true, ""},
    {"actAddBuild", "Build", 0, "Add Build", "Add a new build to end of the job", false, 0, false, ""},
    {"actDeleteBuild", "Build", 0, "Delete Build", "Delete the current build and all it's data. WARNING, cannot be undone", false, 0, false, ""},
    {"actStretchImage", "Images", 0, "Stretch", "Toggle maintaining the correct aspect ratio for the selected images when resizing", true, 0, false, ""},
    {"actImageLockAspect", "Images", 0, "Lock Aspect", "", true, 0, false, ""},
    {"actCentreImage", "Images", 0, "Centre", "If not stretched, the image is centred within the rectangle", true, 0, false, ""},
    {"actGraphicSaveToFile", "Images", 0, "Save Image…", "Saves the original image to a file", false, 0, false, ""},
    {"actBrushColour", "Shapes", 0, "Fill Colour", "Set the fill colour of the selected objects", false, 0, false, ""},
    {"actPenColour", "Shapes", 0, "Line Colour", "Set the colour of the outline for the selected objects", false, 0, false, ""},
    {"actGoToLongest", "Find", 0, "Longest Text", "Navigate to the longest text in the data stream", false, 0, false, ""},
    {"actGoToShortest", "Find", 0, "Shortest Text", "Navigate to the shortest text in the data stream", false, 0, false, ""},
    {"actFindText", "Find", 0, "", "", false, 0, false, ""},
    {"actTextBelow", "Barcode", 0, "Text Below", "Show human readable text below for selected barcode objects", true, 0, false, ""},
    {"actCutInText", "Barcode", 0, "Cut-in Text", "Cut the human readable text into the barcode of the selected objects", true, 0, false, ""},
    {"actBarCodeLeft", "Barcode", 0, "", "Align the barcode to the left of the field", true, 201, false, ""},
    {"actBarCodeCentre", "Barcode", 0, "", "Align the barcode to the centre of the field", true, 201, true, ""},
    {"actBarCodeRight", "Barcode", 0, "", "Align the barcode to the right of the field", true, 201, false, ""},
    {"actDataMatrixOptions", "Barcode", 0, "Options…", "Show additional data matrix properties for the selected objects", false, 0, false, ""},
    {"actResetToText", "Barcode", 0, "Reset to Text", "Converts selected barcodes to text fields", false, 0, false, ""},
    {"actAlignLeftEdges", "Align", 0, "Left Edges", "Align selected objects to the left most edge", false, 0, false, ""},
    {"actAlignRightEdges", "Align", 1, "Right Edges", "Align selected objects to the right most edge", false, 0, false, ""},
    {"actAlignTopEdges", "Align", 2, "Top Edges", "Align selected objects to the top most edge", false, 0, false, ""},
    {"actAlignBottomEdges", "Align", 3, "Bottom Edges", "Align selected objects to the bottom most edge", false, 0, false, ""},
    {"actAlignVertCentre", "Align", 4, "Vertical Centres", "Align selected objects to their vertical centre", false, 0, false, ""},
    {"actAlignHorzCentre", "Align", 5, "Horizontal Centres", "Align selected objects to their horizontal centre", false, 0, false, ""},
    {"actLabelLeft", "Align", 6, "Label Left", "Align selected objects to the left side of the label", false, 0, false, ""},
    {"actLabelRight", "Align", 7, "Label Right", "Align selected objects to the right side of the label", false, 0, false, ""},
    {"actLabelTop", "Align", 8, "Label Top", "Align selected objects to the top edge of the label", false, 0, false, ""},
    {"actLabelBottom", "Align", 9, "Label Bottom", "Align selected objects to the bottom edge of the label", false, 0, false, ""},
    {"actLabelVertCentre", "Align", 10, "Label Vertical Centre", "Align selected objects to the vertical centre of the label", false, 0, false, ""},
    {"actLabelHorzCentre", "Align", 11, "Label Horizontal Centre", "Align selected objects to the horizontal centre of the label", false, 0, false, ""},
    {"actSpaceEquallyHorz", "Align", 0, "Space Equally Horz", "", false, 0, false, ""},
    {"actSpaceEquallyVert", "Align", 0, "Space Equally Vert", "", false, 0, false, ""},
    {"actSizeToWide", "SizeTo", 0, "Size to widest", "Increase width of selected objects to match the widest in the selection", false, 0, false, ""},
    {"actSizeToNarrow", "SizeTo", 1, "Size to narrowest", "Decrease width of selected objects to match the narrowest in the selection", false, 0, false, ""},
    {"actSizeToLabelWidth", "SizeTo", 2, "Size to Label Width", "Adjust the width of selected objects to match the width of the label printable area", false, 0, false, ""},
    {"actSizeToTall", "SizeTo", 3, "Size to Tallest", "Increase height of selected objects to match the tallest in the selection", false, 0, false, ""},
    {"actSizeToShort", "SizeTo", 4, "Size to Shortest", "Decrease height of selected objects to match the shortest in the selection", false, 0, false, ""},
    {"actSizeToLabelHeight", "SizeTo", 5, "Size to Label Height", "Adjust the height of selected objects to match the height of the label printable area", false, 0, false, ""},
    {"actLockAspect", "SizeTo", 0, "", "Link height and width, locking the aspect ratio of the selected objects.", true, 0, false, ""},
    {"actArrangeHorz", "Arrange", 0, "Arrange Horizontally", "Arranges fields, evenly sized and spaced, horizontally across the label", false, 0, false, ""},
    {"actArrangeVert", "Arrange", 0, "Arrange Vertically", "Arranges fields, evenly sized and spaced, vertically down the label", false, 0, false, ""},
    {"actUnderline6", "TextMods", 6, "Underline 6", "Underline the %d character", true, 0, true, ""},
    {"actUnderline8", "TextMods", 8, "Underline 8", "Underline the %d character", true, 0, false, ""},
    {"actUnderline9", "TextMods", 9, "Underline 9", "Underline the %d character", true, 0, false, ""},
    {"actSlashZero", "TextMods", 0, "Slashed Zeros", "Replace zeros with the slashed zero character (Ø)", true, 0, false, ""},
    {"actPolyStretch", "ShapePolygon", 0, "Stretch", "Toggle maintaining a 1:1 aspect ratio of the selected shapes", true, 0, false, ""},
    {"actEditCopy", "Clipboard", 0, "Copy Objects", "Copy the selected design objects to the clipboard", false, 0, false, ""},
    {"actEditPaste", "Clipboard", 0, "Paste Objects", "Paste clipboard contents to the label", false, 0, false, ""},
    {"actBringToFront", "Layers", 0, "Bring to Front", "Place selected objects in front of all other objects", false, 0, false, ""},
    {"actBringForward", "Layers", 0, "Bring Forwards", "Move selected objects one layer to the front", false, 0, false, ""},
    {"actSendBackward", "Layers", 0, "Send Backwards", "Move selected objects one layer behind", false, 0, false, ""},
    {"actSendToBack", "Layers", 0, "Send to Back", "Place selected objects behind all other objects", false, 0, false, ""},
    {"actRotate_0", "Rotation", 0, "0°", "", false, 0, false, ""},
    {"actRotate90", "Rotation", 90, "90°", "", false, 0, false, ""},
    {"actRotate180", "Rotation", 180, "180°", "", false, 0, false, ""},
    {"actRotate270", "Rotation", 270, "270°", "", false, 0, false, ""},
};

// The position in this array is the shape kind, and it equals the tag of the same command in the
// catalogue: triangle is 2, polygon 3, ground 10. A new kind needs its entry here, its tag there
// and its number in the class list of ItemDisplayName, or the lookups in the two directions
// disagree.
const char* const kDrawActions[ShapeKindCount] = {"actRectangle", "actEllipse", "actTriangle", "actPolygon",
                                                  "actLine",      "actDivider", "actArrow",    "actStar",
                                                  "actGrid",      "actThunderbolt", "actGround"};

// Indexed by the tag of the "Align" commands: 0 to 5 align objects with each other, 6 to 11 align
// them with the label. EnablingForSelection relies on the same split.
const char* const kAlignCaptions[12] = {"Left Edges", "Right Edges", "Top Edges", "Bottom Edges",
                                        "Vertical Centres", "Horizontal Centres", "Label Left", "Label Right",
                                        "Label Top", "Label Bottom", "Label Vertical Centre",
                                        "Label Horizontal Centre"};

// The number after the caption is the page's tag: 0 for pages shown when nothing is selected, 1
// for pages that depend on the selected object. The order matters as well. The first page is the
// fallback when the active one disappears, and RibbonForSelection walks towards the front of this
// list to find a page that is still visible.
const std::vector<TRibbonPageDef> kPages = {
    {"pageDesign", "Design", 0, "Choose from pre-set layouts",
     {"tbSplits", "tbCustomSplits", "tbPageSetup", "tbVerticalSplits"}},
    {"pageDataEntry", "Data Input/Import", 0, "Actions that allow the creation or import of data",
     {"tbImport", "tbDataEntryHint", "tbDataEntryCreate", "tbDataTools", "tbSymbols", ""}},
    {"pageTextBarcodeFields", "Text/Barcode Fields", 0, "Add text or barcode data fields",
     {"tbAddFields", "tbConvertField"}},
    {"pageFixedTextBarcodes", "Fixed Text/Barcodes", 0, "", {"tbConvertFixed", "tbAddBarcodes"}},
    {"pageGraphics", "Graphics", 0, "Create text fields, barcodes, images and shapes",
     {"tbAddGraphics", "tbObjectActions", "tbDrawBasic", "tbDrawElectrical"}},
    {"pageBuild", "Add/Select Builds", 0, "Add builds, set offsets and navigate between them",
     {"tbBuilds", "tbBuildControl", "tbOffset", "tbStartAt"}},
    {"pageFindView", "Find && View", 0,
     "Set the zoom level, find text in data and navigate to pages and builds",
     {"tbView", "tbFind", "tbGotoPage", "tbClipboard"}},
    {"pageObjectProps", "Set Size && Position", 1,
     "Set the size and position of fields and set field alignments to the label and each other",
     {"tbLineBasicProps", "tbAlignRelative", "tbAlignAbsolute", "tbSizeToSelection", "tbRotationTrackbar",
      "tbRotationButtons", "tbArrange", "tbLayer", "tbSizeToLabel", "tbBasicProps"}},
    {"pageTextFormat", "Text Properties", 1,
     "Set the font, colour, alignment and auto sizing propertie and barcode conversion",
     {"tbTextFormat", "tbTextFieldData", "tbTextDemo", "tbTextFieldActions", "tbCopyPasteTextProps",
      "tbAutoSizeDebug", "tbTextCornerRadius"}},
    {"pageImages", "Image Properties", 1,
     "Lock the aspect ratio, or set the size and position of the image within the field",
     {"tbImage", "tbCopyPasteImageProps"}},
    {"pageBarCodeProperties", "Barcode Properties", 1,
     "Set quiet zone, text below, change type of barcode and set specific properties of the selected barcode type",
     {"tbBarCodeType", "tbBarCodeProps", "tbDataMatrixProps", "tbQRCodeProps", "tb2DProps", "tbBarCodeData",
      "tbCopyPasteBarcodeProps"}},
    {"pageShapes", "Shape Properties", 1,
     "Set fill and outline colour and specific properties for the selected shapes",
     {"tbFill", "tbRectangleProps", "tbOutline", "tbStarProps", "tbArrowProps", "tbShapeCreate", "tbPolygonProps",
      "tbDividerProps", "tbGridProps", "tbElectricalGround", "tbThunderbolt", "tbCopyPasteShapeProps",
      "tbLegacyShape"}},
    {"pageDataFieldProps", "Data Field Properties", 1, "Experimental settings for data fields", {"tbDataSource"}},
    {"pageSettings", "Options", 0,
     "Set measurement units and global font and colour options, and designer options",
     {"tbDesignSettings", "tbDesignerSettings", "tbMeasurementUnits", "tbTextMods", "tbLabelView"}},
};

// Categories are matched by their beginning, with case. So "Font" also covers "FontAuto", while
// "Barcode" does not cover "NewBarcode". A new category whose name begins with an existing one
// falls under the existing rule too.
bool startsWith(const char* category, const char* prefix)
{
    return QString::fromLatin1(category).startsWith(QLatin1String(prefix));
}

// Categories whose commands put something on the label or arrange what is there;
// EnablingForSelection enables them exactly when there is a current label, with or without a
// selection.
bool inFirstList(const char* c)
{
    for (const char* p : {"NewItem", "NewBarcode", "Draw", "Arrange", "Rotation"})
        if (startsWith(c, p))
            return true;
    return false;
}

// Categories that need neither a selection nor a current label. A command without a category
// counts as one of them, and that test comes first because the empty string begins with none of
// the prefixes.
bool inSecondList(const char* c)
{
    if (!*c)
        return true;
    for (const char* p : {"File", "DataEntry", "Find", "View", "Build", "TextMods", "Colour", "Settings", "Page",
                          "Help", "DEBUG"})
        if (startsWith(c, p))
            return true;
    return false;
}

// The vector must already have one flag per catalogue entry, since the index is used unchecked. A
// name the catalogue does not know is ignored, so a misspelt name here shows up as a command that
// does not follow its rule.
void set(std::vector<bool>& v, const char* name, bool on)
{
    if (const int i = ActionIndex(QLatin1String(name)); i >= 0)
        v[size_t(i)] = on;
}

} // namespace

const std::vector<TWorkshopActionDef>& ActionCatalogue() { return kCatalogue; }

// The index returned is also the command's place in TEnabling::Enabled. The comparison is exact,
// case included, and an unknown or empty name gives -1.
int ActionIndex(const QString& name)
{
    for (size_t i = 0; i < kCatalogue.size(); ++i)
        if (name == QLatin1String(kCatalogue[i].Name))
            return int(i);
    return -1;
}

// The pointer leads into the constant catalogue, so it stays good while the program runs and the
// caller must not delete it.
const TWorkshopActionDef* FindAction(const QString& name)
{
    const int i = ActionIndex(name);
    return i >= 0 ? &kCatalogue[size_t(i)] : nullptr;
}

// Categories come out in the order of their first appearance, not sorted: the first pair is
// "NewBarcode" with 7. The match is on the whole name here, so "Font" and "FontAuto" are counted
// apart, unlike in the enabling rules.
std::vector<std::pair<QString, int>> CategoryCounts()
{
    std::vector<std::pair<QString, int>> out;
    for (const TWorkshopActionDef& a : kCatalogue) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == a.category(); });
        if (it == out.end())
            out.emplace_back(a.category(), 1);
        else
            ++it->second;
    }
    return out;
}

bool GroupExclusiveOptional(int groupIndex) { return groupIndex == DrawGroup; }

// Any number outside the table, including the -1 that ItemKinds stores for an object that is no
// shape, gives an empty name. Callers depend on that: FindAction finds nothing for it, and
// EnablingForSelection replaces it with the rectangle command.
QString DrawActionOfShapeKind(int kind)
{
    return kind >= 0 && kind < ShapeKindCount ? QLatin1String(kDrawActions[kind]) : QString();
}

// The search goes by name because the tag alone is ambiguous: "actDrawFixedText" sits in the same
// category with tag 0, like the rectangle, but is no shape and gives -1 here.
int ShapeKindOfDrawAction(const QString& name)
{
    for (int k = 0; k < ShapeKindCount; ++k)
        if (name == QLatin1String(kDrawActions[k]))
            return k;
    return -1;
}

QString AlignHint(int tag)
{
    // The two "Space Equally" commands are in this category with tag 0 too. Their hints are empty,
    // and skipping empty hints makes tag 0 mean "Left Edges" wherever they stand in the catalogue.
    for (const TWorkshopActionDef& a : kCatalogue)
        if (startsWith(a.Category, "Align") && a.Tag == tag && *a.Hint)
            return a.hint();
    return QString();
}

QString AlignCaption(int tag) { return tag >= 0 && tag < 12 ? QLatin1String(kAlignCaptions[tag]) : QString(); }

const std::vector<TRibbonPageDef>& RibbonPages() { return kPages; }

const TRibbonPageDef* FindRibbonPage(const QString& name)
{
    for (const TRibbonPageDef& p : kPages)
        if (name == QLatin1String(p.Name))
            return &p;
    return nullptr;
}

// Blank toolbar names in the page table are placeholders and are skipped, so an empty argument
// finds no page. A toolbar that has a caption but is on no page, such as "tbUISettings", gives an
// empty string as well.
QString PageOfToolbar(const QString& toolbar)
{
    for (const TRibbonPageDef& p : kPages)
        for (const char* t : p.Toolbars)
            if (*t && toolbar == QLatin1String(t))
                return QLatin1String(p.Name);
    return QString();
}

const std::vector<TToolbarCaption>& ToolbarCaptions()
{
    // Built on the first call and kept, so the returned reference stays good. The order counts:
    // "tbDataEntryHint" occurs twice, so applying the entries in turn ends with "Data Entry",
    // while a search that stops at the first match gets "Help". The doubled ampersands are the Qt
    // way to show a single one where it would otherwise mark a shortcut key.
    static const std::vector<TToolbarCaption> captions = [] {
        const QString convert = QStringLiteral("Convert");
        return std::vector<TToolbarCaption>{
            {"tbDataEntryCreate", QStringLiteral("Generate Data"), QStringLiteral("Create")},
            {"tbImport", QStringLiteral("Import"), QStringLiteral("Import")},
            {"tbDataTools", QStringLiteral("Tools"), {}},
            {"tbSymbols", QStringLiteral("Symbols"), {}},
            {"tbDataEntryHint", QStringLiteral("Help"), {}},
            {"tbView", QStringLiteral("View"), {}},
            {"tbLayer", QStringLiteral("Layers"), {}},
            {"tbFind", QStringLiteral("Find"), {}},
            {"tbLabelView", QStringLiteral("Label View"), {}},
            {"tbBuilds", QStringLiteral("Builds"), {}},
            {"tbBuildControl", QStringLiteral("Actions"), {}},
            {"tbSplits", QStringLiteral("Add && layout data fields"), {}},
            {"tbCustomSplits", QStringLiteral("Custom"), {}},
            {"tbPageSetup", QStringLiteral("Page Setup"), {}},
            {"tbVerticalSplits", QStringLiteral("Divide the label vertically"), {}},
            {"tbTextMods", QStringLiteral("Global Options"), {}},
            {"tbAddGraphics", QStringLiteral("Add Graphics"), QStringLiteral("Graphics")},
            {"tbAddBarcodes",
             QStringLiteral("Create New Fixed Text or Barcodes") + QStringLiteral(" - ") +
                 QStringLiteral("fixed value, appears on every label in the build"),
             QStringLiteral("New Fixed")},
            {"tbAddFields", QStringLiteral("Create New Data Fields as Text or Barcodes"),
             QStringLiteral("New Data Fields")},
            {"tbConvertFixed", convert, {}},
            {"tbConvertField", convert, {}},
            {"tbObjectActions", convert, {}},
            {"tbTextFieldActions", convert, {}},
            {"tbDrawBasic", QStringLiteral("Draw Shapes && Lines"), QStringLiteral("Shapes && Lines")},
            {"tbDrawElectrical", QStringLiteral("Draw Electrical Symbols"), QStringLiteral("Electrical")},
            {"tbBasicProps", QStringLiteral("Size && Position"), {}},
            {"tbLineBasicProps", QStringLiteral("Line Size && Position"), QStringLiteral("Line Pos")},
            {"tbAlignRelative", QStringLiteral("Align Selection"), {}},
            {"tbAlignAbsolute", QStringLiteral("Align to Label"), {}},
            {"tbSizeToSelection", QStringLiteral("Size to Selected Objects"), {}},
            {"tbSizeToLabel", QStringLiteral("Size to Label"), {}},
            {"tbRotationTrackbar", QStringLiteral("Rotation"), {}},
            {"tbRotationButtons", QStringLiteral("Rotation"), {}},
            {"tbArrange", QStringLiteral("Arrange"), {}},
            {"tbTextFormat", QStringLiteral("Text Format"), {}},
            {"tbTextFieldData", QStringLiteral("Text Field Data"), {}},
            {"tbTextDemo", QStringLiteral("Text Demo Options"), {}},
            {"tbImage", QStringLiteral("Image Size"), {}},
            {"tbBarCodeType", QStringLiteral("Barcode Type"), {}},
            {"tbBarCodeProps", QStringLiteral("Barcode Properties"), {}},
            {"tbDataMatrixProps", QStringLiteral("DataMatrix Properties"), {}},
            {"tbQRCodeProps", QStringLiteral("QR Code Properties"), {}},
            {"tb2DProps", QStringLiteral("2D Barcode Properties"), {}},
            {"tbBarCodeData", QStringLiteral("Barcode Data"), {}},
            {"tbDataSource", QStringLiteral("Data Source"), {}},
            {"tbDesignSettings", QStringLiteral("Label Design Settings"), {}},
            {"tbDesignerSettings", QStringLiteral("Designer Settings"), {}},
            {"tbUISettings", QStringLiteral("UI Settings"), {}},
            {"tbFill", QStringLiteral("Fill"), {}},
            {"tbOutline", QStringLiteral("Outline"), {}},
            {"tbRectangleProps", QStringLiteral("Rectangle"), {}},
            {"tbPolygonProps", QStringLiteral("Polygon"), {}},
            {"tbArrowProps", QStringLiteral("Arrow"), {}},
            {"tbStarProps", QStringLiteral("Star"), {}},
            {"tbGridProps", QStringLiteral("Grid"), {}},
            {"tbDividerProps", QStringLiteral("Divider"), {}},
            {"tbElectricalGround", QStringLiteral("Electrical Ground"), QStringLiteral("Ground")},
            {"tbThunderbolt", QStringLiteral("Thunderbolt Symbol"), QStringLiteral("Thunderbolt")},
            {"tbShapeCreate", QStringLiteral("Create") + QLatin1Char(' ') + QStringLiteral("New"), {}},
            {"tbDataEntryHint", QStringLiteral("Data Entry"), {}},
        };
    }();
    return captions;
}

// RibbonForSelection sets no visibility for these three, so a change of selection does not bring
// them back.
QStringList ToolbarsHiddenAtStart()
{
    return {QStringLiteral("tbTextDemo"), QStringLiteral("tbAutoSizeDebug"), QStringLiteral("tbTextCornerRadius")};
}

// ---- selection traits -----------------------------------------------------------

namespace {

// A dynamic cast also reaches interfaces the object implements beside its base class, which a
// comparison of class names would miss. A null item gives false.
template <class T> bool is(TDesignBoxBaseItem* item) { return dynamic_cast<T*>(item) != nullptr; }

// Whatever stops the lookup counts as empty: no field, no job, no counter set, or no counter of
// that name. RibbonForSelection uses the answer to lead the user to the data entry page, which is
// also the right place for a field that has no counter yet.
bool counterEmpty(const TQzBaseField* field, const TJobSet* job)
{
    if (!field || !job || !job->CounterSet)
        return true;
    const TCounter* c = job->CounterSet->GetCounterByUserName(field->CounterName());
    if (!c)
        return true;
    int64_t n = 0;
    // A count beyond 63 bits is anything but empty.
    return c->CounterCount64(n) && n == 0;
}

} // namespace

// The kinds are tested one by one and do not exclude each other: an item can carry several flags,
// for instance a shape that is also a rectangle with pen and brush. Code that needs one kind alone
// has to rule out the others itself, as RibbonForSelection does with text and barcodes. A null
// item gives the default kinds.
TItemKinds ItemKinds(TDesignBoxBaseItem* item, const TJobSet* job)
{
    TItemKinds k;
    if (!item)
        return k;
    k.Pen = ItemPen(item) != nullptr;
    k.Brush = ItemBrush(item) != nullptr;
    auto* barcode = dynamic_cast<TDesignBarCode*>(item);
    k.Barcode = barcode != nullptr;
    k.DesignText = is<TDesignBoxItemBaseText>(item);
    // Font simply repeats DesignText, so whatever tests the two separately sees the same answer
    // for an item scanned here.
    k.Font = k.DesignText;
    k.Template = is<ITemplateObject>(item);
    k.DataField = is<IDynamicFieldObject>(item);
    k.Rectangle = is<TDesignBoxItemRectangle>(item);
    k.Polygon = is<TDesignBoxItemPolygon>(item);
    auto* shape = dynamic_cast<IShapeObject*>(item);
    k.Shape = shape != nullptr;
    k.ShapeKind = shape ? shape->getShapeType() : -1;
    k.Line = is<TDesignBoxItemLine>(item);
    k.FixedText = is<IFixedTextFieldObject>(item);
    k.Graphic = is<TDesignBoxItemBaseGraphic>(item);
    k.Star = is<TDesignBoxItemStar>(item);
    k.Arrow = is<TDesignBoxItemArrow>(item);
    k.Divider = is<TDesignBoxItemDivider>(item);
    k.Grid = is<TDesignBoxItemGrid>(item);
    k.Ground = is<TDesignBoxItemGroundSymbol>(item);
    k.Thunderbolt = is<TDesignBoxItemThunderbolt>(item);
    if (auto* r = dynamic_cast<TDesignBoxItemFilledShape*>(item)) {
        k.Rotated = true;
        // 1 stands for free rotation and 2 for rotation in blocks; RibbonForSelection shows the
        // trackbar for 1, the buttons for 2 and neither for 0. Items that are not filled shapes do
        // not get here and leave Rotated unset.
        switch (r->supportsRotation()) {
        case TDesignRotationType::drtFree: k.RotationSupport = 1; break;
        case TDesignRotationType::drtBlock: k.RotationSupport = 2; break;
        default: k.RotationSupport = 0; break;
        }
    }
    auto* field = dynamic_cast<IFieldObject*>(item);
    k.JobField = field != nullptr;
    if (field) {
        // What makes a shape a legacy one is the class of the job field behind the item, not the
        // class of the item itself, so a shape without a job field is not marked.
        k.LegacyShape = dynamic_cast<TQzShapeField*>(field->GetBaseField()) != nullptr;
        k.Header = IsHeaderContainer(field->GetContainer());
    }
    k.CanEdit = item->HasOption(TItemOption::canEdit);
    // Looked up for data fields alone, as only they read their content from a counter. One without
    // a job field passes null here and is reported as empty.
    if (k.DataField)
        k.EmptyCounter = counterEmpty(field ? field->GetBaseField() : nullptr, job);
    k.DisplayName = ItemDisplayName(item);
    return k;
}

// Tries the sources from the most personal to the most general: the name given to the item, the
// caption of the matching draw command, then the description of its class. A star that still bears
// its class name has kind 7 and so is called "Star". If nothing fits, the result is empty.
QString ItemDisplayName(TDesignBoxBaseItem* item)
{
    if (!item)
        return QString();
    const QString name = item->ItemName();
    // A name equal to the class name tells the user nothing, so it is treated like no name at all.
    if (!name.isEmpty() && name != item->ClassName())
        return name;
    int kind = -1;
    if (auto* shape = dynamic_cast<IShapeObject*>(item)) {
        kind = shape->getShapeType();
    } else {
        // A canvas shape of no job field: its kind by class, the specific first.
        const std::pair<bool, int> kinds[] = {
            {is<TDesignBoxItemStar>(item), 7},         {is<TDesignBoxItemArrow>(item), 6},
            {is<TDesignBoxItemPolygon>(item), 3},      {is<TDesignBoxItemTriangle>(item), 2},
            {is<TDesignBoxItemDivider>(item), 5},      {is<TDesignBoxItemGrid>(item), 8},
            {is<TDesignBoxItemThunderbolt>(item), 9},  {is<TDesignBoxItemGroundSymbol>(item), 10},
            {is<TDesignBoxItemEllipse>(item), 1},      {is<TDesignBoxItemLine>(item), 4},
            {is<TDesignBoxItemRectangle>(item), 0}};
        // The first match decides, so a class derived from another in this list has to stand
        // before it.
        for (const auto& [match, k] : kinds)
            if (match) {
                kind = k;
                break;
            }
    }
    // With kind still -1 the command name is empty and FindAction gives nullptr, so an item that
    // is no shape falls through to its class description.
    if (const TWorkshopActionDef* a = FindAction(DrawActionOfShapeKind(kind)))
        return a->caption();
    if (auto* named = dynamic_cast<INamedObject*>(item))
        return named->getClassDescription();
    return QString();
}

// Merges the kinds of all selected items with "or", so a flag such as Font means that at least one
// item has it, not that all do. First describes the front item alone. EnablingForSelection works
// from the merged flags and RibbonForSelection mainly from First, so a mixed selection can enable
// commands whose page is not shown.
TSelectionTraits ScanSelection(const TDesignBoxItemArray& selected, bool hasCurrentLabel, bool clipboardValid,
                               const TJobSet* job)
{
    TSelectionTraits t;
    t.SelectionCount = int(selected.size());
    t.HasCurrentLabel = hasCurrentLabel;
    t.ClipboardValid = clipboardValid;
    for (TDesignBoxBaseItem* item : selected) {
        const TItemKinds k = ItemKinds(item, job);
        t.Pen |= k.Pen;
        t.Brush |= k.Brush;
        t.Font |= k.Font;
        t.Graphic |= k.Graphic;
        t.JobField |= k.JobField;
        t.DataField |= k.DataField;
        t.DesignText |= k.DesignText;
        t.Polygon |= k.Polygon;
        // Must run before Shape is merged in, because Shape still being false is what marks the
        // first shape. For a text, a star and a line the result is 7, the star, although First
        // describes the text.
        if (k.Shape && !t.Shape)
            t.FirstShapeKind = k.ShapeKind;
        t.Shape |= k.Shape;
        if (auto* b = dynamic_cast<TDesignBarCode*>(item)) {
            t.Barcode = true;
            // The barcode type is not part of TItemKinds, so it is read from the item itself. Both
            // flags can be true together, for instance with an EAN-8 and a data matrix selected.
            const bcFontType type = b->BarcodeType();
            t.EANBarcode |= type == bcCodeEAN13 || type == bcCodeEAN8;
            t.Barcode2D |= type == bcCode2D || type == bcDataMatrix || type == bcGS1DataMatrix;
        }
    }
    // front() may not be called on an empty selection; in that case First keeps its defaults.
    if (!selected.empty())
        t.First = ItemKinds(selected.front(), job);
    return t;
}

// ---- enabling ---------------------------------------------------------------------

TEnabling EnablingForSelection(const TSelectionTraits& t, const std::vector<bool>& current)
{
    // Fills one flag per command in layers: the two category lists, then the rules by category,
    // then single commands by name. Later layers overwrite earlier ones, so the order must stay.
    // DataEntryEnabledAfterSelection refines the data entry commands, which are all simply
    // switched on here when something is selected.
    TEnabling e;
    e.Enabled = current;
    // The loops and set() index by catalogue position. A caller may pass an empty or shorter
    // vector on its first call; the missing flags are added as false.
    e.Enabled.resize(kCatalogue.size(), false);
    // Without a selection, whatever is in neither list is disabled, fonts, alignment and sizes
    // among them. The early return leaves the barcode controls, the counter list and the draw
    // shape command at the defaults of TEnabling.
    if (t.Empty()) {
        for (size_t i = 0; i < kCatalogue.size(); ++i) {
            const char* c = kCatalogue[i].Category;
            e.Enabled[i] = inFirstList(c) ? t.HasCurrentLabel : inSecondList(c);
        }
        set(e.Enabled, "actCopyData", true);
        set(e.Enabled, "actEditCopy", false);
        set(e.Enabled, "actDataEntry", true);
        // Pasting onto the current label needs no selection: the paste
        // command follows the clipboard here too.
        set(e.Enabled, "actEditPaste", t.ClipboardValid);
        return e;
    }
    set(e.Enabled, "actEditPaste", t.ClipboardValid);
    // The two lists have no category in common with the chain below them, so each command gets its
    // value from one of the two. "Shapes", "SizeTo" and "Clipboard" are in neither and are settled
    // by name after the loop; a new command in those categories keeps its previous state unless it
    // is named there.
    for (size_t i = 0; i < kCatalogue.size(); ++i) {
        const TWorkshopActionDef& a = kCatalogue[i];
        const char* c = a.Category;
        if (inFirstList(c))
            e.Enabled[i] = t.HasCurrentLabel;
        else if (inSecondList(c))
            e.Enabled[i] = true;
        // Having something selected is not enough for deleting: at least one item must belong to a
        // job field or carry a font.
        if (startsWith(c, "Delete"))
            e.Enabled[i] = (t.JobField || t.Font) && t.SelectionCount > 0;
        else if (startsWith(c, "Barcode"))
            e.Enabled[i] = t.Barcode;
        else if (startsWith(c, "Font"))
            e.Enabled[i] = t.Font;
        else if (startsWith(c, "Images"))
            e.Enabled[i] = t.Graphic;
        else if (startsWith(c, "Layers"))
            e.Enabled[i] = true;
        else if (startsWith(c, "ShapePolygon"))
            e.Enabled[i] = t.Polygon;
        else if (startsWith(c, "Align")) {
            // Aligning objects with each other takes two of them, aligning with the label takes
            // one. The "Space Equally" commands have tag 0 and therefore also need two.
            if (a.Tag >= 0 && a.Tag <= 5)
                e.Enabled[i] = t.SelectionCount >= 2;
            else if (a.Tag >= 6 && a.Tag <= 11)
                e.Enabled[i] = t.SelectionCount >= 1;
        }
    }
    // A single EAN barcode in the selection hides the command, even when the other barcodes could
    // show text below.
    e.TextBelowVisible = !(t.Barcode && t.EANBarcode);
    // Narrows the "Barcode" rule of the loop, so it has to come after it. With a Code 128 and a
    // data matrix selected, the other barcode commands stay enabled and this one is disabled.
    if (t.Barcode)
        set(e.Enabled, "actCutInText", !t.Barcode2D);
    set(e.Enabled, "actBrushColour", t.Brush);
    set(e.Enabled, "actPenColour", t.Pen);
    // Matching the widest or shortest needs something to compare with; matching the label, below,
    // works with one object.
    for (const char* n : {"actSizeToWide", "actSizeToNarrow", "actSizeToTall", "actSizeToShort"})
        set(e.Enabled, n, t.SelectionCount >= 2);
    for (const char* n : {"actSizeToLabelWidth", "actSizeToLabelHeight"})
        set(e.Enabled, n, t.SelectionCount >= 1);
    set(e.Enabled, "actLockAspect", true);
    // The list is the same for each selection that is not empty, barcode or not.
    e.EnabledControls = {QStringLiteral("cmbBarCodeType"), QStringLiteral("trackQuietZone"),
                         QStringLiteral("cmbDMShapeSize"), QStringLiteral("cmbPixelMode"),
                         QStringLiteral("cmbQRErrorCorrection")};
    if (t.Shape) {
        // FirstShapeKind can lie outside the draw commands, for example when a shape reports a
        // kind unknown here; the rectangle then stands in. Without a shape DrawShapeAction is left
        // as it was created.
        const QString name = DrawActionOfShapeKind(t.FirstShapeKind);
        e.DrawShapeAction = name.isEmpty() ? QStringLiteral("actRectangle") : name;
    }
    set(e.Enabled, "actEditCopy", !t.DataField);
    // DataField is merged over the selection, so one data field among fixed objects is enough to
    // enable the list, and just as well to block copying above.
    e.CounterListEnabled = t.DataField;
    return e;
}

// ---- pages ------------------------------------------------------------------------

TRibbonShowing RibbonForSelection(const TSelectionTraits& t, const QString& active, bool switchPage,
                                  const std::map<QString, bool>& visibleBefore,
                                  const std::map<QString, bool>& enabled)
{
    // Decides which pages and toolbars to show and which page to activate, mostly from the first
    // selected item. Page visibility is settled before the target is chosen, since the choice must
    // not land on a page that is being hidden in the same call. Pages and toolbars that are not
    // mentioned in the result are to be left as they are. The visible and enabled maps come from
    // the caller; a page absent from them counts as hidden and as enabled.
    TRibbonShowing s;
    std::map<QString, bool> visible = visibleBefore;
    const auto lookup = [](const std::map<QString, bool>& m, const QString& k, bool dflt) {
        const auto it = m.find(k);
        return it == m.end() ? dflt : it->second;
    };
    // Records the change for the caller and in the working copy together. Writing to s.Pages alone
    // would leave the choice of the target page working with the old visibility.
    const auto showPage = [&](const char* name, bool on) {
        s.Pages[QLatin1String(name)] = on;
        visible[QLatin1String(name)] = on;
    };
    const auto showBar = [&](const char* name, bool on) { s.Toolbars[QLatin1String(name)] = on; };
    const QString first = QLatin1String(kPages.front().Name);

    // switchPage plays no part here. The active page stays if its tag is 0: with "pageBuild"
    // active nothing moves, while "pageShapes" is hidden and gives way to "pageDesign".
    if (t.Empty()) {
        for (const TRibbonPageDef& p : kPages)
            showPage(p.Name, p.Tag == 0);
        s.ActivatePage = lookup(visible, active, false) ? active : first;
        showBar("tbDataSource", false);
        showBar("tbBarCodeData", false);
        showBar("tbTextFieldData", false);
        showBar("tbDataEntryCreate", true);
        s.DataEntryActionVisible = true;
        return s;
    }

    const TItemKinds& k = t.First;
    // A barcode item can carry the text and font flags too. It is ruled out in both lines because
    // it has a page of its own, and the text page would otherwise appear beside it.
    const bool text = k.DesignText && !k.Barcode;
    const bool fontOnly = k.Font && !k.Barcode;
    showPage("pageDesign", true);
    // Template objects lose the pages for position, images and shapes. The text page is the
    // exception: a template that is a design text still gets it.
    showPage("pageObjectProps", !k.Template);
    showPage("pageTextFormat", text || (fontOnly && !k.Template));
    showPage("pageBarCodeProperties", k.Barcode);
    showPage("pageImages", k.Graphic && !k.Template);
    showPage("pageDataFieldProps", false);
    // Pen or brush alone is not enough, as other items may have them too; the item must also be
    // one of the shape kinds. Excluding text and barcodes keeps a text that has a background or an
    // outline off this page.
    showPage("pageShapes", (k.Pen || k.Brush) && (k.Rectangle || k.Polygon || k.Line || k.Shape) && !k.Template &&
                               !text && !fontOnly && !k.Barcode);
    showBar("tbTextFieldData", text && k.FixedText && k.CanEdit);
    showBar("tbDataEntryHint", !k.DataField);
    showBar("tbAlignRelative", t.SelectionCount >= 2);
    showBar("tbAlignAbsolute", t.SelectionCount >= 1);
    showBar("tbSizeToSelection", t.SelectionCount >= 2);
    // The caption changes together with the toolbar's visibility and tells the user what is
    // missing while fewer than two objects are selected.
    s.SizeToSelectionCaption = t.SelectionCount >= 2 ? QStringLiteral("Size to Selected Objects")
                                                     : QStringLiteral("Select multiple objects to enable");
    showBar("tbSizeToLabel", true);
    showBar("tbLayer", true);
    showBar("tbTextMods", true);
    showBar("tbArrange", t.HasCurrentLabel);
    // For a legacy shape the fill, outline and single shape toolbars below are all off and
    // "tbLegacyShape" is shown in their place. Each new shape toolbar needs the same condition, or
    // both sets would be offered at once.
    showBar("tbFill", k.Brush && !k.LegacyShape);
    showBar("tbOutline", k.Pen && !k.LegacyShape && !k.Divider);
    showBar("tbRectangleProps", k.Rectangle && !k.LegacyShape);
    showBar("tbPolygonProps", k.Polygon && !k.LegacyShape);
    showBar("tbArrowProps", k.Arrow && !k.LegacyShape);
    showBar("tbStarProps", k.Star && !k.LegacyShape);
    showBar("tbDividerProps", k.Divider && !k.LegacyShape);
    showBar("tbGridProps", k.Grid && !k.LegacyShape);
    showBar("tbElectricalGround", k.Ground && !k.LegacyShape);
    showBar("tbThunderbolt", k.Thunderbolt && !k.LegacyShape);
    showBar("tbLegacyShape", k.LegacyShape);
    showBar("tbBasicProps", !k.Line);
    showBar("tbLineBasicProps", false);
    // At most one of the two rotation toolbars is shown, and neither for an item that reports no
    // support.
    showBar("tbRotationTrackbar", k.Rotated && k.RotationSupport == 1);
    showBar("tbRotationButtons", k.Rotated && k.RotationSupport == 2);
    showBar("tbTextFormat", text || fontOnly);
    showBar("tbImage", k.Graphic);
    showBar("tbDataSource", k.DataField && !k.Header);
    showBar("tbObjectActions", (k.JobField || fontOnly) && t.SelectionCount >= 1);
    // Stricter than the toolbar conditions: a divider may show the fill toolbar and a line the
    // outline toolbar while the style choice in it is disabled.
    s.FillStyleEnabled = k.Brush && !k.LegacyShape && !k.Divider;
    s.PenStyleEnabled = k.Pen && !k.LegacyShape && !k.Divider && !k.Line;

    const auto isVisible = [&](const QString& p) { return lookup(visible, p, false); };
    QString candidate;
    // A data field without data comes before everything else, as there is nothing to format yet.
    // Next come three pages that stay useful from object to object, so a user who positions one
    // object after another is not thrown off the page with each click.
    if (k.DataField && k.EmptyCounter)
        candidate = QStringLiteral("pageDataEntry");
    else if (active == QLatin1String("pageObjectProps") || active == QLatin1String("pageDataEntry") ||
             active == QLatin1String("pageFindView"))
        candidate = active;
    else {
        // The first kind that applies and whose page is visible wins. An image in a template has
        // its page hidden above, so it finds nothing here and the active page becomes the
        // candidate.
        const std::pair<bool, const char*> order[] = {{k.Shape, "pageShapes"},
                                                      {k.Barcode, "pageBarCodeProperties"},
                                                      {text, "pageTextFormat"},
                                                      {k.Graphic, "pageImages"}};
        for (const auto& [kind, page] : order)
            if (kind && isVisible(QLatin1String(page))) {
                candidate = QLatin1String(page);
                break;
            }
        if (candidate.isEmpty())
            candidate = active;
    }
    // The candidate may be visible and still be disabled by the caller, such as data entry for an
    // empty field; the active page is then kept.
    if (!isVisible(candidate) || !lookup(enabled, candidate, true))
        candidate = active;
    QString target = active;
    // The page changes when the caller asks for it or when the active page has just been hidden.
    // "pageBuild" is exempt, so that clicking on objects while working with builds does not lead
    // away from it.
    if ((switchPage || !isVisible(active)) && active != QLatin1String("pageBuild"))
        target = candidate;
    // Reached when neither the candidate nor the active page can be seen. The walk goes towards
    // the front from the target's place: a template image with "pageImages" active passes
    // "pageTextFormat" and "pageObjectProps", both hidden, and ends at "pageFindView" if that was
    // visible before. A name not in the table starts at 0. "pageDesign" was made visible above, so
    // the walk ends on a visible page at the latest there.
    if (!isVisible(target)) {
        int i = 0;
        for (size_t n = 0; n < kPages.size(); ++n)
            if (target == QLatin1String(kPages[n].Name))
                i = int(n);
        while (i > 0 && !isVisible(QLatin1String(kPages[size_t(i)].Name)))
            --i;
        target = QLatin1String(kPages[size_t(i)].Name);
    }
    s.ActivatePage = target;
    return s;
}

// ---- data entry -------------------------------------------------------------------

TDataEntryContext DataEntryContext(TDataEntryRule rule, const TJobSet* job, const TCounter* counter, bool loggedIn,
                                   bool dataFieldSelected)
{
    // Gathers once what the data entry rules below ask for, so that they need neither job nor
    // counter. A missing job counts as unlocked and not thermal; a missing counter leaves the
    // wheel values at their defaults, and HasCounter tells that apart from a counter without
    // wheels.
    TDataEntryContext c;
    c.Allows = rule;
    c.JobLocked = job && job->JobInfo && job->JobInfo->FLock;
    c.Thermal = job && job->GetThermal();
    c.HasCounter = counter != nullptr;
    if (counter) {
        c.CounterWheels = counter->WheelCount();
        // One wheel with GS1 data marks the whole counter, and the rule then judges each command
        // for GS1 content.
        for (int w = 0; w < counter->WheelCount(); ++w)
            if (const TWheel* wheel = counter->getWheel(w); wheel && wheel->HasGS1Data())
                c.CounterGS1 = true;
    }
    c.LinkwareLoggedIn = loggedIn;
    c.DataFieldSelected = dataFieldSelected;
    return c;
}

namespace {

bool isDataEntry(const TWorkshopActionDef& a) { return startsWith(a.Category, "DataEntry"); }
bool named(const TWorkshopActionDef& a, const char* n) { return qstrcmp(a.Name, n) == 0; }
// The single way into the caller's rule, which decides by the command's tag together with lock,
// GS1 content and printer type. Tags of data entry commands are therefore part of the contract
// with that rule. If no rule was given, everything is allowed.
bool allows(const TDataEntryContext& c, int tag, bool gs1)
{
    return !c.Allows || c.Allows(tag, c.JobLocked, gs1, c.Thermal);
}

} // namespace

// An empty result means that this rule has no opinion and the command's state is to be left alone,
// which is not the same as false. Before any selection there is no counter to judge, so the rule
// is asked as if there were no GS1 data, and the logout starts disabled whatever the login state
// is.
std::optional<bool> DataEntryEnabledAtStart(const TWorkshopActionDef& a, const TDataEntryContext& c)
{
    if (!isDataEntry(a) || named(a, "actImportCSVGS1") || named(a, "actCopyData"))
        return std::nullopt;
    if (named(a, "actDataEntry"))
        return true;
    if (named(a, "actLinkwareLogout"))
        return false;
    return allows(c, a.Tag, false);
}

// Meant to be applied after EnablingForSelection, whose result it overrides wherever it gives an
// answer. The named commands are handled first, because they belong to the same category and the
// general test at the end would otherwise send them to the rule by tag.
std::optional<bool> DataEntryEnabledAfterSelection(const TWorkshopActionDef& a, const TDataEntryContext& c)
{
    if (named(a, "actDataEntry"))
        return true;
    if (named(a, "actLinkwareLogout"))
        return c.LinkwareLoggedIn;
    if (named(a, "actSymbol") || named(a, "actESymbol")) {
        // Symbols need a counter with exactly one wheel: a field with two wheels disables both
        // commands whatever the rule says. Without a counter there is nothing to judge and the
        // state set earlier stands.
        if (!c.HasCounter)
            return std::nullopt;
        return c.CounterWheels == 1 && allows(c, a.Tag, c.CounterGS1);
    }
    // The category rule enables every data-entry command with a selection;
    // a command the job's lock or printer rules out stays disabled.
    if (isDataEntry(a) && !named(a, "actImportCSVGS1") && !named(a, "actCopyData"))
        return allows(c, a.Tag, c.CounterGS1);
    return std::nullopt;
}

// The last check when a command is started, independent of the enabled flags. It covers the GS1
// import and the copying of data too, for which the two functions above give no answer.
// "actDataEntry" is left out since it only toggles the panel, and everything else needs a selected
// data field to put the data in.
bool CanRunDataEntryAction(const TWorkshopActionDef& a, const TDataEntryContext& c)
{
    return isDataEntry(a) && !named(a, "actDataEntry") && c.DataFieldSelected && allows(c, a.Tag, c.CounterGS1);
}

} // namespace workshop
