#pragma once
// The label designer's commands as data: every action with its category,
// caption, hint, tag, radio group and shortcut; the ribbon's pages and tool
// bars with their captions; and the rules that follow the selection on the
// canvas (which actions are enabled, which pages and tool bars show, which
// page becomes active) as functions over a record of selection traits, so
// that the rules are proven without a window.
//
// The window makes one QAction per entry (named as the entry, its tag in the
// property "Tag") and applies the answers; nothing here knows a widget.
#include "designer/DesignBoxItemList.h"
#include "foundation/CommandTable.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class TJobSet;
class TCounter;

namespace workshop {

using TWorkshopActionDef = ::TCommandDef;

// The 163 actions, in the order of the action list.
const std::vector<TWorkshopActionDef>& ActionCatalogue();
// -1 for a name that is no action.
int ActionIndex(const QString& name);
const TWorkshopActionDef* FindAction(const QString& name);
// The categories in catalogue order, with their counts.
std::vector<std::pair<QString, int>> CategoryCounts();
// Radio group 501 may be left with no tool checked; the others keep one.
constexpr int DrawGroup = 501;
bool GroupExclusiveOptional(int groupIndex);

// Shape kinds 0 to 10 and the draw action of each ("actRectangle", ...).
QString DrawActionOfShapeKind(int kind);
int ShapeKindOfDrawAction(const QString& name);
constexpr int ShapeKindCount = 11;
// The alignment hints by tag (0 to 11) and the ribbon's alignment captions.
QString AlignHint(int tag);
QString AlignCaption(int tag);

// ---- the ribbon -------------------------------------------------------------

using ::TRibbonPageDef;
// The fifteen pages in tab order (the page order of the window).
const std::vector<TRibbonPageDef>& RibbonPages();
const TRibbonPageDef* FindRibbonPage(const QString& name);
// The page that holds a tool bar, or empty.
QString PageOfToolbar(const QString& toolbar);

using ::TToolbarCaption;
// The captions the start-up gives, in the order it gives them.
const std::vector<TToolbarCaption>& ToolbarCaptions();
// Tool bars hidden at start-up.
QStringList ToolbarsHiddenAtStart();

// ---- selection traits -------------------------------------------------------

// The kinds of one item, as the page rule reads them.
struct TItemKinds {
    bool Pen = false, Brush = false, Barcode = false, DesignText = false, Font = false, Template = false,
         DataField = false, Rectangle = false, Polygon = false, Shape = false, Line = false, FixedText = false,
         Graphic = false, Star = false, Arrow = false, Rotated = false, JobField = false, Divider = false,
         Grid = false, Ground = false, Thunderbolt = false;
    bool LegacyShape = false; // a job field item on a plain shape field of the job model
    bool Header = false;      // a job field item on a header label brick
    bool CanEdit = false;     // the item option canEdit
    int RotationSupport = 0;  // 0 none, 1 any angle, 2 quarter turns
    bool EmptyCounter = false; // a data field whose counter has no values, or bound to no job field
    int ShapeKind = -1;
    QString DisplayName;
};

struct TSelectionTraits {
    int SelectionCount = 0;       // the canvas's selection count
    bool HasCurrentLabel = false; // a current label brick exists
    bool ClipboardValid = false;
    // Any selected item offers:
    bool Pen = false, Brush = false, Font = false, Graphic = false, JobField = false, DataField = false,
         Shape = false, DesignText = false, Polygon = false, Barcode = false;
    bool EANBarcode = false; // EAN-13 or EAN-8
    bool Barcode2D = false;  // QR Code, Data Matrix or GS1 Data Matrix
    int FirstShapeKind = -1; // of the first selected shape
    TItemKinds First;        // the first selected item
    bool Empty() const { return SelectionCount <= 0; }
};

TItemKinds ItemKinds(TDesignBoxBaseItem* item, const TJobSet* job);
// The name the contextual tabs show for an item: its job field's, or its
// own; an item with neither shows its kind ("Rectangle", a class
// description), never a class name of the program.
QString ItemDisplayName(TDesignBoxBaseItem* item);
TSelectionTraits ScanSelection(const TDesignBoxItemArray& selected, bool hasCurrentLabel, bool clipboardValid,
                               const TJobSet* job);

// ---- enabling by category ---------------------------------------------------

struct TEnabling {
    std::vector<bool> Enabled; // by catalogue index
    // Only with a selection:
    bool TextBelowVisible = true;
    std::optional<QString> DrawShapeAction; // what btnDrawShape is bound to
    bool CounterListEnabled = false;
    // Controls of the property pages enabled by every selection.
    QStringList EnabledControls;
};
// current: the actions' states before (by catalogue index); an action that
// no rule matches keeps its state.
TEnabling EnablingForSelection(const TSelectionTraits& t, const std::vector<bool>& current);

// ---- pages and tool bars by the selected kinds ------------------------------

struct TRibbonShowing {
    std::map<QString, bool> Pages, Toolbars; // names not listed keep their state
    QString SizeToSelectionCaption;           // empty: unchanged
    std::optional<bool> FillStyleEnabled, PenStyleEnabled;
    bool DataEntryActionVisible = false;      // set actDataEntry visible
    QString ActivatePage;                     // empty: the active page stays
};
// visible/enabled: the pages' states before; active: the active page.
TRibbonShowing RibbonForSelection(const TSelectionTraits& t, const QString& active, bool switchPage,
                                  const std::map<QString, bool>& visibleBefore,
                                  const std::map<QString, bool>& enabled);

// ---- data-entry enabling ----------------------------------------------------

// The data-entry availability rule (the data entry's TButtonTagAuth::isEnabled):
// tag, job locked, counter with GS1 data, thermal job.
using TDataEntryRule = bool (*)(int tag, bool locked, bool gs1, bool thermal);

struct TDataEntryContext {
    TDataEntryRule Allows = nullptr; // nullptr allows every tag
    bool JobLocked = false, Thermal = false;
    bool HasCounter = false;
    int CounterWheels = 0;
    bool CounterGS1 = false;
    bool LinkwareLoggedIn = false;
    bool DataFieldSelected = false;
};
TDataEntryContext DataEntryContext(TDataEntryRule rule, const TJobSet* job, const TCounter* counter, bool loggedIn,
                                   bool dataFieldSelected);
// The state an action takes at start-up; nullopt keeps it.
std::optional<bool> DataEntryEnabledAtStart(const TWorkshopActionDef& a, const TDataEntryContext& c);
// The state after each selection (UpdateActionStates); nullopt keeps it.
std::optional<bool> DataEntryEnabledAfterSelection(const TWorkshopActionDef& a, const TDataEntryContext& c);
bool CanRunDataEntryAction(const TWorkshopActionDef& a, const TDataEntryContext& c);

} // namespace workshop
