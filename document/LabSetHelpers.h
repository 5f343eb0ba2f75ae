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
};

class TLabelDefinitionSetHelper {
public:
    // Indexes from 0: the first definition of build index + 1, list index + 1.
    static TLabelDefinition* GetLabelDefinitionByBuildList(const TLabelDefinitionSet& set, int buildIndex,
                                                           int listIndex);
    static TQzBaseField* GetFieldByBuildListRow(const TLabelDefinitionSet& set, int build, int list, int row);
    // Exact, case-sensitive comparison.
    static TQzBaseField* GetFieldByCounterName(const TLabelDefinitionSet& set, const QString& counterName);
};
