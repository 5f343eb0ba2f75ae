#pragma once
// What the template rebuild reads of the panel designers' items and of the
// designer itself. The panel designers come after this folder: their label
// items, cut marks and designer window implement these interfaces, and the
// rebuild finds them on the design by the interface alone. Lengths are
// micrometres; item positions and sizes are the item's own muPos and muSize.
#include "designitems/constants_design.h"

#include <cstdint>

class TDesignBox;

// What the data entry's SelectPanelSplit asks of the panel designers (the
// device and the label designer of panels/ implement it).
class IBaseDesigner {
public:
    virtual ~IBaseDesigner() = default;
    // Held in an update while a split is made current, then redrawn; may be null.
    virtual TDesignBox* DesignBox() = 0;
    virtual void SetActiveListIndex(int listIndex) = 0;
    virtual void UpdateLabelData() = 0;
};

// One panel label laid out on a strip (the designers' label item).
class IPanelStripLabel {
public:
    virtual ~IPanelStripLabel() = default;
    // Order of the labels on the design.
    virtual int32_t GetLabelIndex() const = 0;
    // 1-based; 0 for a label of no build.
    virtual int32_t GetBuildNumber() const = 0;
    virtual int32_t GetBuildIndex() const = 0;
    // 0-based list within the build.
    virtual int32_t GetListIndex() const = 0;
    // Labels across and data rows down inside the label.
    virtual int32_t GetSplitAcross() const = 0;
    virtual int32_t GetSplitDown() const = 0;
};

// The classes of cut mark a designer places.
enum TPanelCutMarkKind {
    pckJob,    // job start or end, told apart by its distance from the page's left edge
    pckCustom, // a plain custom mark (prints nothing)
    pckGroup,  // between groups of ports
    pckPanel,  // between panels
};

class IPanelCutMark {
public:
    virtual ~IPanelCutMark() = default;
    virtual TPanelCutMarkKind GetCutMarkKind() const = 0;
    // cpsClear when the mark is not active in the designer's cut-mark set.
    virtual TCutMarkPenStyle GetActivePenStyle() const = 0;
};

// The roll layout of a panel label designer.
class IPanelLabelDesigner {
public:
    virtual ~IPanelLabelDesigner() = default;
    virtual int32_t StripHeightMu() const = 0;
    // The strip height plus the designer's strip adjustment.
    virtual int32_t ActualStripHeightMu() const = 0;
    // StripCount - OffsetStripCount.
    virtual int32_t NetStripCount() const = 0;
    virtual int32_t RollHeightMu() const = 0;
    virtual int32_t PageWidthMu() const = 0;
    virtual int32_t PanelWidthMu() const = 0;
    virtual int32_t TemplateWidthMu() const = 0;
    virtual int32_t LeftMarginMu() const = 0;
    virtual int32_t RightMarginMu() const = 0;
    virtual int32_t LeftOffsetMu() const = 0;
    virtual int32_t StripCount() const = 0;
    virtual int32_t OffsetStripCount() const = 0;
    virtual TCutMarks CutMarks() const = 0;
    virtual int32_t CutMarkWidthMu() const = 0;
    virtual int32_t FeedOutMu() const = 0;
    virtual bool HorzLines() const = 0;
    virtual bool PortVertLines() const = 0;
    virtual bool GroupVertLines() const = 0;
};
