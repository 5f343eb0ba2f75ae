#pragma once
// The job-related operations on a design box: laying a job's page out as a
// design (cut templates, label bricks and every field as a bound item), the
// page, label and field styles, queries over the design, twin fields (items
// on different labels showing one job field) and the update operations that
// keep twins in step, and writing moved items back to their fields.
//
// Nothing here keeps state: every answer is computed from the box's item
// list, and the workshop's settings and handlers arrive as arguments.
// Geometry crosses between job and design in whole micrometres.
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxTypes.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class TDesignBox;
class TDesignDocumentProperties;
class TJobSet;
class TLabelListSet;
class TLabelBrick;
class TCounter;
class TCounterSet;
class TGraphicPool;
class TBrick;
class TTemplateSet;
class TLabelDefinition;
class TFieldSet;
class TQzLineField;
class IPanelLabelDesigner;
class QObject;

// The box's update bracket, closed with a redraw on every path.
class TDesignBoxUpdateGuard {
public:
    explicit TDesignBoxUpdateGuard(TDesignBox& box);
    ~TDesignBoxUpdateGuard();
    TDesignBoxUpdateGuard(const TDesignBoxUpdateGuard&) = delete;
    TDesignBoxUpdateGuard& operator=(const TDesignBoxUpdateGuard&) = delete;

private:
    TDesignBox& fBox;
};

// The label layout of one page: what loadTemplateMB hands back.
struct TDesignPageLayout {
    TLabelListSet* HeaderListSet = nullptr;
    class TLabelList* HeaderList = nullptr;
    int32_t TemplatesAcross = 0;
    int32_t TemplatesDown = 0;
    int32_t StartRow = 0;
    // Only the last two are written: height and width in micrometres of the
    // first cut template item made.
    std::array<int32_t, 4> TemplateInfo{};
};

// The workshop's handlers given to the field items it shows.
struct TDesignFieldHandlers {
    TDesignStreamEvent WriteToStream;
    TDesignGetBarCodeData BarCodeData;
    IVirtualText::TDesignSetText SetText;
    IVirtualText::TDesignGetText GetText;
};

// The widest value of each counter in each font, measured once during a
// layout: every label showing a counter asks for the same text.
class TMaxStringCache {
public:
    QString Get(const TCounter& counter, plat::Canvas& canvas);

private:
    using Key = std::tuple<const TCounter*, QString, int32_t, uint32_t>;
    std::map<Key, QString> fValues;
};

// The twin test: two field items on different containers (unless the same
// one is allowed) showing the very same job field, of one class (letter case
// ignored), both on header labels or neither.
bool IsTwinField(TDesignBoxBaseItem* a, TDesignBoxBaseItem* b, bool allowSameContainer);

// The label list set of a build ("Build n", case ignored), or null.
TLabelListSet* FindBuildListSet(const std::vector<TLabelListSet*>& sets, int32_t buildIndex);

// Version, template identifier and description of the design from the job.
void SetDesignDocumentProperties(TDesignDocumentProperties& properties, const TJobSet& job);

// A container item is a header label when it says so or shows data index -1.
bool IsHeaderContainer(const TDesignBoxBaseItem* container);

// Sets an item's geometry to whole micrometres, with the notifications a
// size change gives (text items fit their font again).
void SetItemMuBounds(TDesignBoxBaseItem* item, int32_t left, int32_t top, int32_t width, int32_t height);

namespace TDesignBoxBaseItemListHelper {
// Field items sorted by z-order after the other items (which keep their order).
void SortByZOrder(TDesignBoxBaseItemList& list, bool reverse);
void SortByZOrder(TDesignBoxItemArray& items, bool reverse);
// By position on the axis, items within 1 mm of the first of a run counting
// as level (the grouping of the item list's own position sort), then by row
// index and user name; stable, so equal items keep their order.
void SortFieldsByPosition(TDesignBoxItemArray& items, TDesignOrientation direction);
void SortFieldsByPosition(TDesignBoxBaseItemList& list, TDesignOrientation direction);
int32_t IndexOfTwin(const TDesignBoxItemArray& items, TDesignBoxBaseItem* item);
} // namespace TDesignBoxBaseItemListHelper

// The panel designer's events around a template rebuild; Sender is the
// designer window, passed through.
using TMakeTemplateEvent = std::function<void(QObject* Sender)>;

class TDesignBoxHelper {
public:
    TDesignBoxHelper() = delete;

    // ---- panel design to job template ----
    // Rebuilds the job's template set, label lists, label definitions and
    // the strips' pre-print lines from the panel design. Every check that
    // can fail runs before the job changes: three or more label list
    // definitions, a label whose list the template lacks or a build above
    // 20 raise EDesignerException and leave the job (and both events) alone.
    // A design without labels, or a strip or roll height of 0, changes
    // nothing.
    static void makeTemplate(TDesignBox& box, QObject* Sender, TJobSet& job, const IPanelLabelDesigner& designer,
                             const TMakeTemplateEvent& beforeMake, const TMakeTemplateEvent& afterMake);
    // Line fields of a pre-print definition (micrometres; the definition
    // makes the requested name unique).
    static TQzLineField* MakePrePrintVertLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t W, int32_t H,
                                              const QString& name, plat::PenStyle style);
    static TQzLineField* MakePrePrintHorzLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t W, int32_t H,
                                              const QString& name, plat::PenStyle style);
    // Two short bars a third and two thirds down H; returns the second.
    static TQzLineField* MakePrePrintCutMarkPair(TLabelDefinition& def, int32_t L, int32_t T, int32_t W, int32_t H,
                                                 const QString& name);
    static TQzLineField* MakePrePrintCutMarkLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t H,
                                                 const QString& name);

    // ---- label stock decorations ----
    // Items for the fields of the template's pre-print definitions on each
    // non-header cut template item: shown only, never selected or printed.
    static TDesignBoxItemArray AddPrePrintItems(TDesignBox& box, TTemplateSet* templateSet,
                                                const TDesignBoxItemArray& cutTemplates);
    static TDesignBoxItemArray MakePrePrintItems(TDesignBox& box, TTemplateSet* templateSet,
                                                 TDesignBoxBaseItem* cutTemplate);
    // The wrap-around tail or second part of a listed stock beside each cut
    // template; printed with the design.
    static TDesignBoxItemArray AddLabelStockShapes(TDesignBox& box, const QString& partNumber, bool thermal);
    // The maker's artwork of the stock ("Browser/Artwork/<part>.bga" in the
    // shared data folder); printed with the design.
    static TDesignBoxItemArray LoadArtworkItems(TDesignBox& box, const QString& partNumber);

    // ---- design edits ----
    static void ClearFields(TDesignBox& box, bool includeHeader);
    static void ClearTemplates(TDesignBox& box, bool includeHeader);
    static void SetFieldOptions(TDesignBox& box, TItemOptions options);
    static void RefreshFieldColours(TDesignBox& box);
    // Hides the items that are neither selectable nor templates; returns them.
    static TDesignBoxItemArray HideNonSelectableItems(TDesignBox& box);
    static void InvalidateBarCodes(TDesignBox& box);
    // Deletes the invisible items without options; how many.
    static int32_t DeleteUnusedItems(TDesignBox& box);
    // The job's paper, cut and user templates, definitions and the design's
    // page and label items follow the new size; false when it is the same.
    static bool ResizePage(TDesignBox& box, TJobSet& job, int32_t widthMM, int32_t heightMM);
    // Layer moves of a label's fields (the list front-most last); adjacent
    // given fields move together. Positions are renumbered.
    static void BringFieldsForward(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields);
    static void BringFieldsToFront(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields);
    static void SendFieldsBackward(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields);
    static void SendFieldsToBack(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields);

    // ---- job to design ----
    // Lays page pageIndex of the job out on the box; a job without builds
    // leaves the design as it was (false).
    static bool loadTemplateMB(TDesignBox& box, TJobSet& job, int32_t pageIndex, int32_t currentBuildIndex,
                               TColor labelColour, bool labelColouring, bool labelOutline, bool fullPageColour,
                               bool dataShading, TDesignPageLayout& layout);
    static TDesignLabelBrick* MakeLabelBrickItem(TDesignBox& box, TBrick* brick, int32_t buildIndex,
                                                 int32_t listIndex, int32_t dataIndex);
    static void LinkCutTemplates(TDesignLabelBrick* label, const TDesignBoxItemArray& cutTemplates);

    // ---- job fields to design items ----
    // Raises plat::Exception "Unexpected template error" for a label item
    // that is no label.
    static TDesignBoxItemArray LoadLabelFields(TDesignBox& box, TJobSet& job, bool includeHeader,
                                               TGraphicPool* pool, TColor labelColour, bool fieldOutline,
                                               bool fieldColouring, const TDesignFieldHandlers& handlers);
    static TDesignBoxItemArray LoadBrickFields(TDesignBox& box, TDesignLabelBrick* label, TJobSet& job,
                                               TGraphicPool* pool, const TDesignFieldHandlers& handlers,
                                               TColor labelColour, bool fieldOutline, bool fieldColouring,
                                               TCounterSet* counters, TMaxStringCache* maxStrings = nullptr);
    // The item one field shows on one label, as the layout makes it (not yet
    // on the box); nullptr when the field shows nothing there.
    static TDesignBoxBaseItem* MakeFieldItem(TDesignBox& box, TDesignLabelBrick* label, TQzBaseField* field,
                                             TJobSet& job, TGraphicPool* pool, const TDesignFieldHandlers& handlers,
                                             TColor labelColour, bool fieldOutline, bool fieldColouring,
                                             TCounterSet* counters, TMaxStringCache* maxStrings = nullptr);
    static void ApplySymbolFont(TDesignFont& font, const class TSymObject& symbol);

    // ---- page and label styles ----
    static void ApplyCutTemplateStyles(TDesignBox& box, bool labelOutline, TColor labelColour, bool labelColouring,
                                       bool fullPageColour, int32_t currentBuildNumber);
    static void ApplyCutTemplateStyle(TDesignBoxBaseItem* item, bool colouring, int32_t mode, TColor colour);
    static void ApplyLabelBrickStyles(TDesignBox& box, bool labelOutline, TColor labelColour, bool labelColouring,
                                      bool fullPageColour);
    static void ApplyLabelBrickStyle(TDesignBoxBaseItem* item, bool outline, TColor colour, bool colouring,
                                     bool fullPageColour);
    static void ApplyFieldOutlines(TDesignBox& box, bool fieldColouring, bool fieldOutline);
    static void RedrawTextItems(TDesignBox& box);

    // ---- queries (design order unless said) ----
    static TDesignBoxItemArray GetFieldItems(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray GetTemplateItems(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray GetCutTemplates(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray GetSortedCutTemplates(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray GetLabelBricks(TDesignBox& box, bool all);
    static TDesignBoxItemArray GetListBricks(TDesignBox& box, int32_t buildIndex, bool headers, bool sorted);
    static TDesignBoxBaseItem* GetFirstCutTemplate(TDesignBox& box);
    static TDesignBoxBaseItem* GetFirstLabelBrick(TDesignBox& box, int32_t buildIndex, bool includeHeader);
    static TRectF GetCutTemplateBounds(TDesignBox& box);
    static TDesignBoxBaseItem* FindLabelBrick(TDesignBox& box, int32_t buildIndex, int32_t listIndex);
    static TDesignBoxBaseItem* FindLabelBrickFor(TDesignBox& box, const TDesignBoxBaseItem* item, bool includeHeader);
    static TDesignBoxItemArray GetBricksWithField(TDesignBox& box, const TQzBaseField* field, bool includeHeader);
    static TDesignBoxItemArray GetDataFields(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray ListDataFields(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray FindDataFields(TDesignBox& box, int32_t buildIndex, int32_t listIndex,
                                              int32_t rowIndex);
    static TDesignBoxBaseItem* FindDataFieldItem(TDesignBox& box, int32_t buildIndex, int32_t listIndex);
    static TDesignBoxBaseItem* FindFirstField(TDesignBox& box, bool includeHeader);
    static TDesignBoxItemArray GetFieldsOfCounter(TDesignBox& box, const TCounter* counter);
    static TDesignBoxItemArray GetItemsOfField(TDesignBox& box, const TQzBaseField* field);
    static TDesignBoxItemArray GetLikeItemsOfField(TDesignBox& box, const TDesignBoxBaseItem* item,
                                                   const TQzBaseField* field);
    static std::vector<TQzBaseField*> GetSelectedBaseFields(TDesignBox& box);
    using TItemTest = std::function<bool(TDesignBoxBaseItem*)>;
    static TDesignBoxItemArray GetItemsWithInterface(TDesignBox& box, const TItemTest& offers, bool selectedOnly);
    static TDesignBoxBaseItem* FindPrevSelectedWithInterface(TDesignBox& box, const TItemTest& offers);

    // ---- twins ----
    static std::unique_ptr<TDesignBoxBaseItemList> GetTwins(TDesignBox& box, TDesignBoxBaseItem* item);
    static TDesignBoxItemArray GetTwinItems(TDesignBox& box, TDesignBoxBaseItem* item);
    using TCopyRule = std::function<void(TDesignBox& box, TDesignBoxBaseItem* source, TDesignBoxBaseItem* twin)>;
    static void ReplicateToTwins(TDesignBox& box, const TDesignBoxItemArray& items, const TCopyRule& rule);
    static void MatchQzFontDetails(TDesignBox& box, const TDesignBoxItemArray& items);
    // Writes moved or sized items back to their job fields (each once) and
    // moves and sizes their twins; returns the fields written.
    static std::vector<TQzBaseField*> StoreItemGeometry(TDesignBox& box, const TDesignBoxItemArray& items);

    // ---- update operations on the selection; each returns the items changed ----
    static int32_t updateCharSpacing(TDesignBox& box, int32_t value);
    static int32_t updateCharWidth(TDesignBox& box, int32_t value);
    static int32_t updateClipToRect(TDesignBox& box, bool clip);
    static int32_t updateCornerRadius(TDesignBox& box, double radius);
    static int32_t updateDataMatrix(TDesignBox& box, bool setShape, TECC200Shape shape, bool setSize,
                                    TECC200Size size);
    static int32_t updateDivider(TDesignBox& box, int32_t width, TDesignOrientation orientation,
                                 bool setOrientation);
    static int32_t updateElectricalGround(TDesignBox& box, bool showFourthBar);
    static int32_t updateGrid(TDesignBox& box, int32_t columns, int32_t rows);
    static int32_t updateThunderbolt(TDesignBox& box, bool showPointer);
    static int32_t updateTextAlignment(TDesignBox& box, TAlignment alignment);
    // Returns the number of selected items.
    static int32_t updateTextLayout(TDesignBox& box, TTextLayout layout);
    static int32_t updateImage(TDesignBox& box, bool stretch, bool setStretch, bool centre, bool setCentre);
    static int32_t updateBarCode(TDesignBox& box, bool textBelow, bool wideText, int32_t quietZone, TColor colour);
    // colour clNone/clDefault, a negative width and psUserStyle leave those as they are.
    static int32_t updatePen(TDesignBox& box, TJobSet* job, TColor colour, int32_t width, TPenStyle style);
    static int32_t updateStar(TDesignBox& box, int32_t points, int32_t depth);
    static int32_t updateLegacyShapeType(TDesignBox& box, bool changeShape, int32_t shapeType, bool changeColor,
                                         TColor colour);
    static int32_t updatePolygon(TDesignBox& box, int32_t sides, bool stretch, bool setStretch);
    static int32_t updateQRCode(TDesignBox& box, TErrorCorrectionOrdinal errorCorrection);
    static int32_t updateArrow(TDesignBox& box, int32_t headRatio, int32_t stemRatio, TDesignDirection direction,
                               bool setDirection);
};
