#pragma once
// Grid queries of a brick list.
#include <cstdint>
#include <vector>

class TListController;

// One row of a brick grid: its top edge and the bricks in it.
struct TRowCount {
    int32_t muTop = 0;
    int32_t Count = 0;
};

class TListControllerHelper {
public:
    // Distinct left edges across and top edges down (values within 200 mu of
    // one already counted are the same); true when the product is positive.
    static bool getGridDimensions(const TListController& list, int& Across, int& Down);
    // Row-based count that ignores a single heading label above the grid;
    // false (0, 0) for an empty list.
    static bool getGridDimensionsEx(const TListController& list, int& Across, int& Down);
};
