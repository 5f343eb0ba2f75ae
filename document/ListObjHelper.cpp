/*
 * Counts the columns and rows of a brick list from the left and top edges of its bricks. Edges at
 * most 200 micrometres apart count as one, and the list itself is only read. The second query
 * groups the bricks into rows first, so that a lone brick on top can be left out before the
 * columns are counted.
 */
#include "document/ListObjHelper.h"

#include "document/ListObj.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int64_t GridTolerance = 200;

// Takes 64-bit values, because the difference of two int32_t edges can overflow 32 bits.
bool near(int64_t a, int64_t b) { return std::llabs(a - b) <= GridTolerance; }

// The first edge seen stands for its group, so brick order matters: 0, 150, 300 keeps 0 and 300,
// but 150, 0, 300 keeps only 150.
void addDistinct(std::vector<int32_t>& values, int32_t v)
{
    if (std::none_of(values.begin(), values.end(), [v](int32_t x) { return near(x, v); }))
        values.push_back(v);
}

} // namespace

bool TListControllerHelper::getGridDimensions(const TListController& list, int& Across, int& Down)
{
    std::vector<int32_t> lefts, tops;
    for (const TBrick* b : list.FBrickList) {
        addDistinct(lefts, b->FmuLeft);
        addDistinct(tops, b->FmuTop);
    }
    Across = int(lefts.size());
    Down = int(tops.size());
    return int64_t(Across) * Down > 0;
}

bool TListControllerHelper::getGridDimensionsEx(const TListController& list, int& Across, int& Down)
{
    Across = 0;
    Down = 0;
    if (list.FBrickList.empty())
        return false;
    std::vector<TRowCount> rows;
    for (const TBrick* b : list.FBrickList) {
        auto it = std::find_if(rows.begin(), rows.end(), [b](const TRowCount& r) { return near(r.muTop, b->FmuTop); });
        if (it != rows.end())
            ++it->Count;
        else
            rows.push_back({b->FmuTop, 1});
    }
    if (rows.size() > 1) {
        const int32_t minTop =
            std::min_element(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.muTop < b.muTop; })->muTop;
        // Only the topmost row can go, and only when it holds one brick. That brick then matches
        // no remaining row in the next loop and adds no column.
        for (size_t i = rows.size(); i-- > 0;)
            if (rows[i].muTop == minTop && rows[i].Count == 1) {
                rows.erase(rows.begin() + qsizetype(i));
                break;
            }
    }
    std::vector<int32_t> columns;
    for (const TBrick* b : list.FBrickList) {
        auto it = std::find_if(rows.begin(), rows.end(), [b](const TRowCount& r) { return near(r.muTop, b->FmuTop); });
        if (it != rows.end())
            addDistinct(columns, b->FmuLeft);
    }
    Across = int(columns.size());
    Down = int(rows.size());
    return true;
}
