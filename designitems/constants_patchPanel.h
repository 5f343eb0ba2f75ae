/*
 * Defines the enumerations of panel design and the constant tables laid out in their order. An
 * enumerator's value is the position of its entry, so adding or moving one means changing each
 * table that follows it. The array sizes make the compiler reject a surplus entry, but a missing
 * one is silently filled with zeroes or an empty string.
 */
#pragma once
// Panel enumerations, the panel type table and the choice lists of the
// patch-panel and terminal-block designers. The offset kinds of a build
// (TPanelOffsetType) are the data streams'.
#include "document/DataStreams.h" // TPanelOffsetType

#include <QString>

#include <array>
#include <cstdint>

// Sets the row order of PanelTypeSpecs, the port size arrays, PanelTypeNames,
// PanelDiagramClassNames and PanelItemNouns.
enum TPanelType { pnlCopper, pnlFibre, pnlFibreHiDen, pnlTerminalBlock };
enum TPanelListType { listPorts, listTitles };
using TListLengths = std::array<int32_t, 2>;
enum TPortsAndTitles { ptPorts, ptPortsAndTitles, ptTitles };
enum TTitleOption { toPerGroup, toPerRow, toNone };
enum TPortLabelSpan { spanNone, spanPort };
// Here the "none" value comes first, while TTitleOption has it last. Convert between the two by
// name: a plain cast would turn toPerGroup (0) into titleNone (0).
enum TTitleLabelSpan { titleNone, titlePerGroup, titlePerRow };
enum TPortOrder { poAcrossRows, poDownColumns };
enum TPanelLabelPosition { lpAbove, lpBelow, lpInside, lpOutside, lpNone };
enum TPanelSaveOption { savePanelConfig, savePanelImage, saveDesignBox, saveCurrentBuildOnly };
// The one-byte base type keeps PanelTypeSpec free of padding.
enum TDeviceLayoutType : uint8_t { bestFit, asDevice };

// Sizes and spaces are in micrometres, so 15750 is 15.75 mm.
struct PanelTypeSpec {
    int32_t PortWidthMu;
    int32_t PortHeightMu;
    int32_t PortSpaceMu;
    int32_t GroupSpaceMu;
    bool ShowLabels;
    TDeviceLayoutType LayoutType;
    bool HighDensity;
    bool SupportsGrouping;
};
// Four 4-byte integers and four 1-byte fields make 20. With a 4-byte TDeviceLayoutType, alignment
// would raise the size to 28.
static_assert(sizeof(PanelTypeSpec) == 20);

// One row per TPanelType, in its order: pnlFibreHiDen takes the third, with the same 9 mm square
// port as pnlFibre but a port space of 0.25 mm instead of 1 mm.
inline constexpr std::array<PanelTypeSpec, 4> PanelTypeSpecs{{
    {15750, 12750, 2000, 5000, true, bestFit, false, true},
    {9000, 9000, 1000, 5000, true, bestFit, false, true},
    {9000, 9000, 250, 500, true, asDevice, true, true},
    {6200, 6200, 250, 250, true, asDevice, false, false},
}};
// These two arrays repeat the PortHeightMu and PortWidthMu columns of PanelTypeSpecs; nothing ties
// them together, so a changed size must be entered in both places.
inline constexpr std::array<int32_t, 4> PanelPortHeightsMu{12750, 9000, 9000, 6200};
inline constexpr std::array<int32_t, 4> PanelPortWidthsMu{15750, 9000, 9000, 6200};

inline const std::array<QString, 4> PanelTypeNames{QStringLiteral("Copper (RJ45)"), QStringLiteral("Fibre"),
                                                   QStringLiteral("Fibre HD (N/A)"), QStringLiteral("Terminal Block")};
// Both fibre types share one class name, so a name cannot be turned back into a single panel type.
inline const std::array<QString, 4> PanelDiagramClassNames{QStringLiteral("TRJ45Diagram"), QStringLiteral("TFibreDiagram"),
                                                           QStringLiteral("TFibreDiagram"),
                                                           QStringLiteral("TTerminalPoleDiagram")};
inline const std::array<QString, 4> PanelItemNouns{QStringLiteral("Port"), QStringLiteral("Port"), QStringLiteral("Port"),
                                                   QStringLiteral("Pole")};
inline const std::array<QString, 4> PanelOffsetTypeNames{QStringLiteral("Next port"), QStringLiteral("Next group"),
                                                         QStringLiteral("Next row"), QStringLiteral("Next panel")};
// The first four entries follow lpAbove to lpOutside.
inline const std::array<QString, 5> TerminalLabelPositionNames{QStringLiteral("Above Poles"), QStringLiteral("Below Poles"),
                                                               QStringLiteral("Inside Rows"), QStringLiteral("Outside Rows"),
                                                               QStringLiteral("Both")};
// The label position lists offer the first four.
inline const std::array<QString, 5> PanelLabelPositionNames{QStringLiteral("Above Ports"), QStringLiteral("Below Ports"),
                                                            QStringLiteral("Inside Rows"), QStringLiteral("Outside Rows"),
                                                            QStringLiteral("Both")};
inline const std::array<QString, 2> PortOrderNames{QStringLiteral("across ports then down rows"),
                                                   QStringLiteral("down ports then across rows")};
inline const std::array<QString, 3> PortsAndTitlesShortNames{QStringLiteral("Ports"), QStringLiteral("Ports and Titles"),
                                                             QStringLiteral("Titles")};
// Same order as the short names, so one TPortsAndTitles value selects from either table.
inline const std::array<QString, 3> PortsAndTitlesLongNames{QStringLiteral("Ports Only"), QStringLiteral("Ports and Titles"),
                                                            QStringLiteral("Titles Only")};
// Follows TTitleLabelSpan, with the "none" text first.
inline const std::array<QString, 3> TitleSpanNames{QStringLiteral("No titles"), QStringLiteral("Title Per Group"),
                                                   QStringLiteral("Title Across Row")};
// Follows TTitleOption but has no text for toNone, whose value 2 is past the end; handle that
// value before indexing.
inline const std::array<QString, 2> TitleOptionNames{QStringLiteral("Per Group"), QStringLiteral("Across Full Row")};
// No enumeration orders these: they are port spacing, group spacing and numbering direction. Each
// needs a count above 1, since a single port, group or row has no neighbour to be spaced from or
// numbered against.
inline const std::array<QString, 3> PanelSpacingHints{
    QStringLiteral("Set Ports per Group to more than 1 to enable Spacing Between Ports"),
    QStringLiteral("Set Groups per Row to more than 1 to enable Spacing Between Groups"),
    QStringLiteral("Set Rows per Panel to more than 1 to enable Numbering Direction")};

// Runs without gaps up to 22, then in wider steps, so 23 is not offered. Keep it ascending,
// because MaxPortsPerRow takes the last entry as the largest.
inline constexpr std::array<int32_t, 29> PortsPerGroupChoices{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                              21, 22, 24, 26, 28, 30, 32, 36, 48};
// Currently 48; it moves with the list when a larger choice is added at the end.
inline constexpr int32_t MaxPortsPerRow = PortsPerGroupChoices.back();
