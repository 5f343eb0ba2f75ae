#pragma once
// Questions the data-entry window, the designers and printing ask of a job
// by build, list and row: values, offsets and labels per template position of
// each build and list, the pages a job needs, the builds on a page; cutting a
// job down to fewer builds and changing the rows of a list.
//
// Build arrays are indexed by build number - 1, list arrays by the position
// of the list among its build's lists that are not header lists. Sizes come
// from the current job, as the windows that ask always ask the current job.
#include "document/LabSetHelpers.h"

#include <QString>
#include <cstdint>
#include <vector>

class TJobSet;

class TJobSetQueries {
public:
    static std::vector<int32_t> GetBuildCounts(const TJobSet& job);
    static TBuildListTable GetListCounts(const TJobSet& job);
    static TBuildListTable GetListOffsets(const TJobSet& job);
    // trunc(template positions / label bricks x Offset); 0 for a list
    // without bricks.
    static TBuildListTable GetListTemplateOffsets(const TJobSet& job);
    static std::vector<int32_t> GetBuildOffsets(const TJobSet& job);
    static TBuildListTable GetLabelsPerTemplate(const TJobSet& job);
    // At least 1. A list without values still takes one label; labels per
    // template of 0 count as 1 and a template without a grid as one
    // position per page.
    static int32_t PagesRequired(const TJobSet& job);
    // Builds from 0; First is -1 and Last unchanged when none is on the page.
    static void GetBuildsOnPage(int page, int perPage, int& First, int& Last);
    // Keeps builds 1 ... Value; true when a definition or counter went.
    static bool TruncateBuilds(TJobSet& job, int Value);
    // The rows of the list data entry listIndex of a build become Value;
    // true when a counter was renamed.
    static bool SetListRowCount(TJobSet& job, int build, int listIndex, int Value);
    static QString GetBuildListName(int list, int row);
    // The rows of the job's largest user template list: across = its
    // templates on the first one's row (tops within 3500 micrometres), down
    // = count / across. False without template information.
    static bool RowsInActualTemplate(const TJobSet& job, int& across, int& down);
    // Refits every text field of the job; the last fitted size.
    static int32_t FitAllText(TJobSet& job);
};
