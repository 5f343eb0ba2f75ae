/*
 * Pairs scoped enumerations with tables of their member names and defines the small value types
 * for points, sizes and rectangles. An enumerator's ordinal is both its bit in a TSet and its
 * index in the name table, so one number links value, set and text. EnumToName and SetToNames go
 * from value to text, EnumFromName goes back. The names must therefore stand in the order of the
 * enumerators, which must count up from 0 without gaps. The rectangle types accept edges in either
 * order, and callers normalise them where that matters.
 */
#pragma once
// Enumerations and sets shared by the design canvas, its items and its
// option objects, with the member names written to design documents.
#include "platform/gdi/Graphics.h"
#include "platform/gdi/TextPlacement.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <initializer_list>

// Colour value 0x00BBGGRR, or a system colour (high byte 0xFF); the same
// type as the drawing layer's and the foundation's TColor.
using TColor = plat::Color;

using plat::clBlack;
using plat::clDefault;
using plat::clNone;
using plat::clRed;
using plat::clSilver;
using plat::clSystemColor;
using plat::clWhite;
using plat::clWindow;
constexpr TColor clHotLight = plat::clSystemColor | 26;

// A set of up to 32 enumeration members, member k in bit k.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    // Members are joined with OR, so a repeated member has no further effect and their order does
    // not matter.
    constexpr TSet(std::initializer_list<E> members)
    {
        for (E m : members)
            m_bits |= bit(m);
    }
    // Takes the bits as they are, with no check against the enumeration. Bits beyond the last
    // member still count in IsEmpty and in comparisons, although SetToNames does not list them.
    static constexpr TSet fromBits(uint32_t bits)
    {
        TSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr bool Contains(E m) const { return (m_bits & bit(m)) != 0; }
    constexpr void Include(E m) { m_bits |= bit(m); }
    // Clears the one bit and leaves the others; excluding a member that is not in the set changes
    // nothing.
    constexpr void Exclude(E m) { m_bits &= ~bit(m); }
    constexpr void Clear() { m_bits = 0; }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr uint32_t bits() const { return m_bits; }
    friend constexpr bool operator==(TSet a, TSet b) { return a.m_bits == b.m_bits; }

private:
    // The ordinal must be below 32, because a shift by the full width of the type is undefined.
    // Ordinal 3 gives 1 << 3 = 8.
    static constexpr uint32_t bit(E m) { return 1u << static_cast<unsigned>(m); }
    uint32_t m_bits = 0;
};

// Member names of an enumeration, in ordinal order. Specialised below.
template <class E>
struct TEnumNames;

// Specialises TEnumNames for one type. The array takes its length from the listed strings, and
// that length is the bound the conversions use, so a member is added to the enumeration and to
// this list at the same position.
#define QV_ENUM_NAMES(Type, ...)                                                          \
    template <>                                                                           \
    struct TEnumNames<Type> {                                                             \
        static constexpr std::array names{__VA_ARGS__};                                   \
    };

// The member's name; empty for a value outside the enumeration.
template <class E>
QString EnumToName(E value)
{
    const auto& names = TEnumNames<E>::names;
    // A negative value becomes a very large size_t, so the single upper bound test rejects it too.
    const auto i = static_cast<size_t>(value);
    return i < names.size() ? QString::fromLatin1(names[i]) : QString();
}

// Looks a member up by its exact name; false (value untouched) when none.
template <class E>
bool EnumFromName(const QString& name, E& value)
{
    const auto& names = TEnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        // The comparison is case sensitive: "canMove" is found, "canmove" is not.
        if (name == QLatin1String(names[i])) {
            value = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

// The members of a set as names, in ordinal order.
template <class E>
QStringList SetToNames(TSet<E> set)
{
    QStringList out;
    const auto& names = TEnumNames<E>::names;
    // Walks the name table and not the bits, which gives ordinal order and passes over bits that
    // have no name. For TItemOption, bits 5 (binary 101) give "canSize" and "canDelete".
    for (size_t i = 0; i < names.size(); ++i)
        if (set.Contains(static_cast<E>(i)))
            out << QString::fromLatin1(names[i]);
    return out;
}

// AllItemOptions below lists its members by hand and has the bits 0x3F. A new option belongs to it
// only once it is added there as well.
enum class TItemOption { canSize, canMove, canDelete, canSelect, canEdit, canPrint };
using TItemOptions = TSet<TItemOption>;
QV_ENUM_NAMES(TItemOption, "canSize", "canMove", "canDelete", "canSelect", "canEdit", "canPrint")
constexpr TItemOptions AllItemOptions{TItemOption::canSize, TItemOption::canMove,
                                      TItemOption::canDelete, TItemOption::canSelect,
                                      TItemOption::canEdit, TItemOption::canPrint};

// Edges combine as a set: deLeft and deRight are bits 1 and 4, together 5.
enum class TDesignEdge { deLeft, deTop, deRight, deBottom };
using TDesignEdges = TSet<TDesignEdge>;
QV_ENUM_NAMES(TDesignEdge, "deLeft", "deTop", "deRight", "deBottom")
constexpr TDesignEdges AllDesignEdges{TDesignEdge::deLeft, TDesignEdge::deTop, TDesignEdge::deRight,
                                      TDesignEdge::deBottom};

// The members run clockwise from up, so the opposite direction is two places on. OppositeDirection
// indexes its table with these ordinals, and a new order here needs a new table there.
enum class TDesignDirection { adUp, adRight, adDown, adLeft };
QV_ENUM_NAMES(TDesignDirection, "adUp", "adRight", "adDown", "adLeft")

enum class TConstraintMode { cmNone, cmContains, cmIntersects };
QV_ENUM_NAMES(TConstraintMode, "cmNone", "cmContains", "cmIntersects")

enum class TDesignRotationType { drtNone, drtFree, drtBlock };
QV_ENUM_NAMES(TDesignRotationType, "drtNone", "drtFree", "drtBlock")

enum class TDragHandlePos { dhTopLeft, dhTopRight, dhBottomRight, dhBottomLeft };
// The corners run clockwise from the top left. KeepAspectOffset handles dhTopRight and
// dhBottomLeft as a pair, since a drag that grows the box there moves x and y in opposite
// directions.
QV_ENUM_NAMES(TDragHandlePos, "dhTopLeft", "dhTopRight", "dhBottomRight", "dhBottomLeft")

enum class TItemAlignment {
    ialLeftSides, ialTopSides, ialRightSides, ialBottomSides, ialToGrid, ialVertCenters, ialHorzCenters
};
QV_ENUM_NAMES(TItemAlignment, "ialLeftSides", "ialTopSides", "ialRightSides", "ialBottomSides",
              "ialToGrid", "ialVertCenters", "ialHorzCenters")

enum class TItemAlign {
    iaNone, iaTop, iaBottom, iaLeft, iaRight, iaClient, iaHCentre, iaVCentre, iaPageWidth, iaPageHeight
};
// Reordering the members together with their names keeps stored names readable, but changes the
// meaning of any stored ordinal.
QV_ENUM_NAMES(TItemAlign, "iaNone", "iaTop", "iaBottom", "iaLeft", "iaRight", "iaClient",
              "iaHCentre", "iaVCentre", "iaPageWidth", "iaPageHeight")

enum class TItemSizeOption { izoUnchanged, izoSmallest, izoLargest };
QV_ENUM_NAMES(TItemSizeOption, "izoUnchanged", "izoSmallest", "izoLargest")

enum class TDesignOrientation { doHorz, doVert };
QV_ENUM_NAMES(TDesignOrientation, "doHorz", "doVert")

enum class TDesignBoxMode { dbmSelect, dbmDraw, dbmEditing, dbmCancelOperation };
QV_ENUM_NAMES(TDesignBoxMode, "dbmSelect", "dbmDraw", "dbmEditing", "dbmCancelOperation")

enum class TDesignBoxTextOption {
    doInplaceEditing, doImmediateEditor, doInplaceEditingReplaceText, doActiveEditorIsLastSelected
};
using TDesignBoxTextOptions = TSet<TDesignBoxTextOption>;
QV_ENUM_NAMES(TDesignBoxTextOption, "doInplaceEditing", "doImmediateEditor",
              "doInplaceEditingReplaceText", "doActiveEditorIsLastSelected")

enum class TDesignBoxClipboardOption {
    coClipboadKeys, coPasteTextSplitLines, coObfuscateClipboard, coAllowCut, coAllowCopy,
    coAllowPaste, coAllowPasteText, coAllowPasteMultiLineText, coAllowPasteBitmap, coAllowPasteFile
};
using TDesignBoxClipboardOptions = TSet<TDesignBoxClipboardOption>;
// Names are matched exactly as spelled here. Changing a string would make text that holds the
// former spelling fail in EnumFromName.
QV_ENUM_NAMES(TDesignBoxClipboardOption, "coClipboadKeys", "coPasteTextSplitLines",
              "coObfuscateClipboard", "coAllowCut", "coAllowCopy", "coAllowPaste", "coAllowPasteText",
              "coAllowPasteMultiLineText", "coAllowPasteBitmap", "coAllowPasteFile")

enum class TDesignPrintOption { dpoBackgroundGraphics };
using TDesignPrintOptions = TSet<TDesignPrintOption>;
// With one member the set is either 0 or 1.
QV_ENUM_NAMES(TDesignPrintOption, "dpoBackgroundGraphics")

enum class TClipboardOperation { clpCopy, clpPaste };
QV_ENUM_NAMES(TClipboardOperation, "clpCopy", "clpPaste")

enum class TDesignBoxGridStyle { dbgsHorz, dbgsVert, dbgsBoth, dbgsDots };
QV_ENUM_NAMES(TDesignBoxGridStyle, "dbgsHorz", "dbgsVert", "dbgsBoth", "dbgsDots")

enum class TDesignMeasurementSystem { dbMetric, dbMetricCent, dbImperial };
QV_ENUM_NAMES(TDesignMeasurementSystem, "dbMetric", "dbMetricCent", "dbImperial")

enum class TDesignSelectionGrabHandleStyle {
    ghsSquare, ghsEmptySquare, ghsNone, ghsCircle, ghsEmptyCircle, ghsArc
};
QV_ENUM_NAMES(TDesignSelectionGrabHandleStyle, "ghsSquare", "ghsEmptySquare", "ghsNone", "ghsCircle",
              "ghsEmptyCircle", "ghsArc")

enum class TDesignBoxBackgroundPosition {
    bgStretch, bgStretchProp, bgCentre, bgTopLeft, bgTopRight, bgBottomLeft, bgBottomRight, bgDesigned
};
QV_ENUM_NAMES(TDesignBoxBackgroundPosition, "bgStretch", "bgStretchProp", "bgCentre", "bgTopLeft",
              "bgTopRight", "bgBottomLeft", "bgBottomRight", "bgDesigned")

enum class TDesignGradient { dgNone, dgHorizontal, dgVertical };
QV_ENUM_NAMES(TDesignGradient, "dgNone", "dgHorizontal", "dgVertical")

enum class TDesignTextAutoSize { tasNone, tasStretch, tasFont, tasFrame };
QV_ENUM_NAMES(TDesignTextAutoSize, "tasNone", "tasStretch", "tasFont", "tasFrame")

// Pen, brush and text layout values of the drawing library, by their names.
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
QV_ENUM_NAMES(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
              "psInsideFrame", "psUserStyle", "psAlternate")

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
QV_ENUM_NAMES(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
              "bsBDiagonal", "bsCross", "bsDiagCross")

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
// Right comes before centre here, so taRightJustify is 1. JustificationToEditAlignment takes 1 for
// centre and 2 for right, so its argument must not be cast straight to this type.
QV_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")

QV_ENUM_NAMES(TTextLayout, "tlTop", "tlCenter", "tlBottom")

enum class TBorderStyle { bsNone, bsSingle };
// The prefix is the same as in TBrushStyle; scoped enumerations keep the two apart, so the type
// must be written out at each use.
QV_ENUM_NAMES(TBorderStyle, "bsNone", "bsSingle")

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
// Bold and italic together are bits 1 and 2, giving 3.
QV_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")

enum class TPrinterOrientation { poPortrait, poLandscape };
QV_ENUM_NAMES(TPrinterOrientation, "poPortrait", "poLandscape")

// Geometry value types: integer pixel/Mu points and rectangles, and
// millimetre rectangles held in single precision.
struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TPointF {
    float x = 0;
    float y = 0;
    // Compares the floats exactly, with no tolerance. Two points computed in different ways can
    // differ in the last bit and be unequal.
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

// Width is Right - Left, so the right and bottom edges lie just outside the area: Left 2 and Right
// 5 cover 2, 3 and 4.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Negative when the edges are swapped; call Normalized first if a size is needed from a
    // rectangle dragged backwards.
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    // Also true for swapped edges, not only for zero width or height.
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Moves opposite edges by the same amount, so the size is kept.
    void Offset(int32_t dx, int32_t dy)
    {
        Left += dx; Right += dx; Top += dy; Bottom += dy;
    }
    // Moves every side outwards, so the width grows by twice dx. Negative values shrink and can
    // carry the edges past each other: 0..10 with dx = -6 becomes 6..4, which IsEmpty reports as
    // empty.
    void Inflate(int32_t dx, int32_t dy)
    {
        Left -= dx; Right += dx; Top -= dy; Bottom += dy;
    }
    // Returns a copy with the edges in order and leaves the object as it was: Left 10, Right 4
    // becomes 4..10.
    TRect Normalized() const;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Has no emptiness test of its own; UnionRectF applies the same rule as TRect::IsEmpty.
struct TRectF {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    friend bool operator==(const TRectF&, const TRectF&) = default;
};

// Union as the class library forms it: an empty rectangle adds nothing.
TRect UnionRect(const TRect& a, const TRect& b);
// An empty operand is dropped wherever it lies: an all-zero rectangle joined with 5,5,9,9 gives
// 5,5,9,9 and not 0,0,9,9.
TRectF UnionRectF(const TRectF& a, const TRectF& b);
// Non-empty intersection of two rectangles.
bool IntersectRect(const TRect& a, const TRect& b);
