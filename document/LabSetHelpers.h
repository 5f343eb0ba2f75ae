#pragma once
// Queries and bulk operations of the label set, the definition set and the
// label definitions: lists, definitions and fields by the build, list and row
// numbers of their names; labels per template position; where each build's
// labels start on the sheet (list offsets). No state of their own.
#include <cstdint>
#include <vector>

#include <QString>

class TCounterSet;
class TLabelDefinition;
class TLabelDefinitionSet;
class TLabelList;
class TLabelListSet;
class TLabelset;
class TQzBaseField;
class TTemplateSet;
class TUserTemplateListSet;
class TQzTextField;
class TFieldSet;
namespace plat {
class Canvas;
}

// Table by build number - 1, then list number - 1.
using TBuildListTable = std::vector<std::vector<int32_t>>;

class TLabelsetHelper {
public:
    // Every build (the other builds in child order, then the current one),
    // sorted by the build and list numbers of their names.
    static std::vector<TLabelListSet*> GetSortedListSets(const TLabelset& ls);
    static TLabelList* GetLabelListByBuildList(const TLabelset& ls, int buildNumber, int listNumber);
    // Per non-header list: its bricks div the bricks of the option's user
    // template list of the same list number (0 without such a list or when it
    // has no templates); missing lists are 0.
    static TBuildListTable GetLabelsPerTemplate(const TLabelset& ls, const TUserTemplateListSet* option);
    // Per build, the smallest non-zero quotient above (0 when none).
    static std::vector<int32_t> GetMinLabelsPerTemplate(const TLabelset& ls, const TUserTemplateListSet* option);
    // Offsets of every non-header label list from the counters' sizes and
    // each list's OffsetTo; startRow is the sheet row printing starts at.
    // Patch-panel and terminal-block templates are left alone.
    static void UpdateListOffsets(TLabelset& ls, const TCounterSet* counters, const TTemplateSet* templates,
                                  int startRow);
    static void SizeFieldsToDefinitions(TLabelset& ls);
    static int32_t FitAllTextFields(TLabelset& ls);
};

class TLabelDefinitionHelper {
public:
    // The largest font size in 2 ... 999 at which the widest values of the
    // field's counter (and its fixed text) fit the field on the print
    // record's canvas becomes the field's fitted size; 2 when none fits.
    static void FitTextField(TLabelDefinition& def, TQzTextField& field);
};

class TFieldSetHelper {
public:
    // The field set's part of GetWidestField / GetNarrowestField: true when a
    // field wider (narrower) than `width` was found; width, text and field
    // then describe it.
    static bool GetWidestCounterText(const TFieldSet& set, plat::Canvas& canvas, int& width, QString& text,
                                     TQzBaseField*& field);
    static bool GetNarrowestCounterText(const TFieldSet& set, plat::Canvas& canvas, int& width, QString& text,
                                        TQzBaseField*& field);
};

class TLabelDefinitionSetHelper {
public:
    // Indexes from 0: the first definition of build index + 1, list index + 1.
    static TLabelDefinition* GetLabelDefinitionByBuildList(const TLabelDefinitionSet& set, int buildIndex,
                                                           int listIndex);
    static TQzBaseField* GetFieldByBuildListRow(const TLabelDefinitionSet& set, int build, int list, int row);
    // Exact, case-sensitive comparison.
    static TQzBaseField* GetFieldByCounterName(const TLabelDefinitionSet& set, const QString& counterName);
    static void RefitField(TLabelDefinitionSet& set, TQzBaseField& field);
    // Fits every text field (not barcodes) that fits its text or lies on a
    // header definition; the fitted size of the last one on a definition
    // that is not a header, 0 when none.
    static int32_t FitAllTextFields(TLabelDefinitionSet& set);
    // Build index -1: every definition. The canvas's drawing state is kept.
    static bool GetWidestField(const TLabelDefinitionSet& set, int buildIndex, plat::Canvas& canvas,
                               TQzBaseField*& field, QString& text);
    static bool GetNarrowestField(const TLabelDefinitionSet& set, int buildIndex, plat::Canvas& canvas,
                                  TQzBaseField*& field, QString& text);
};

// Connects the label definitions' refit (after a font change) to FitTextField.
void InstallLabelSetQueryHooks();
