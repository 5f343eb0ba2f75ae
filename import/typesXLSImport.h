#pragma once
// Enumerations, option sets, events and exceptions shared by the import
// engine and its windows. Ordinals are stored in macro files, so members must
// keep their order.
#include "foundation/QzEventTypes.h"
#include "platform/gdi/Graphics.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <cstdint>
#include <functional>

class TWorksheetCell;
class TObjectBase;

// Colours are the platform's (red in the low byte, system colours with the
// top byte set); macro files store them as signed 32-bit numbers.
using TColor = plat::Color;

// A small set of enumeration members, bit n for member n.
template <class E>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members) { for (E m : members) m_bits |= bit(m); }
    static constexpr TEnumSet fromBits(uint32_t bits) { TEnumSet s; s.m_bits = bits; return s; }
    constexpr uint32_t bits() const { return m_bits; }
    constexpr bool contains(E m) const { return (m_bits & bit(m)) != 0; }
    constexpr bool empty() const { return m_bits == 0; }
    TEnumSet& operator+=(E m) { m_bits |= bit(m); return *this; }
    TEnumSet& operator-=(E m) { m_bits &= ~bit(m); return *this; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr uint32_t bit(E m) { return uint32_t(1) << static_cast<unsigned>(m); }
    uint32_t m_bits = 0;
};

enum TXLSSequenceNumberDisplay { sndNone, sndSorting, sndSelectingOrSorting, sndAlways };
enum TXLSOption { ooIncludeBlankCells, ooShowLineNumber, ooShowQuantity, ooAllowMergeByCol,
                  ooDrawHorzGridLine, ooShowBorders, ooAutoFillCellValues };
using TXLSOptions = TEnumSet<TXLSOption>;
enum TXLSImportOption { xoAllowEdit, xoAllowImport, xoAllowAppend, xoAllowPaste,
                        xoAllowChangeOutputs, xoSupportLegacy, xoUseBuildColours };
using TXLSImportOptions = TEnumSet<TXLSImportOption>;
enum TXLSOutputView { xovTight, xovNormal, xovRelaxed };
enum TWorksheetScope { coCurrentSheet, coAllSheets };
enum TClearCellType { ctSelected, ctQuantity, ctEdited };
using TClearCellTypes = TEnumSet<TClearCellType>;
enum TClearMiscOption { cmIntervals, cmTransformations, cmPrefixes, cmSuffixes };
using TClearMiscOptions = TEnumSet<TClearMiscOption>;
enum TFindSelectionOption { csoSelected, csoInterleaved, csoUnselect };
enum TFindSelectReplace { fsrFindSelect, fsrFindReplace, fsrSelectRange };
enum TSelectionMouseButton { smbNone, smbLeft, smbMiddle, smbRight };
enum TCellListSortOrder { clsoColRow, clsoRowCol, clsoSheetColRow, clsoSheetRowCol, clsoSequence, clsoAlpha };
enum TCellListMergeMode { clmmNone, clmmMergePerSheet, clmmMergeAcrossSheets };
enum TCellInterleaveMode { cilNone, cilInterleaved };
// A fixed underlying type: the windows start from TCellSelectMode(-1), no mode
// yet, which is outside the range of an enum without one.
enum TCellSelectMode : int { csmSelect, csmQuantity, csmInterleave, csmUnselect, csmEdit };
enum TCellSelectionDirection { csdUnknown, csdRight, csdDown, csdLeft, csdUp };
enum TCellMatchOption { cmoExact, cmoStartsWith, cmoEndsWith, cmoContains };
using TCellMatchOptions = TEnumSet<TCellMatchOption>;
enum TOutputCollisionPolicy { ocpFirstIntervalOnly, ocpAllIntervalsAsSingleEntry, ocpAllIntervalsAsMultipleEntries };
enum TOutputFont { ofMono, ofSans, ofSerif };
enum TStringReduceOption { sroNone, sroTrim, sroCompress, sroRemove };
// TStreamOperation (soCancel, soCopy, soMove) comes with the foundation's event types.
enum TRangeOrientation { roNone, roColumn, roRow, roBoth };
enum TGridLines { glNone, glVert, glHorz, glBoth };
enum TWorksheetCellBorderStyle { wcbsNone, wcbsThin, wcbsMedium, wcbsDashed, wcbsDotted, wcbsThick,
                                 wcbsDouble, wcbsHair, wcbsMedium_dashed, wcbsDash_dot,
                                 wcbsMedium_dash_dot, wcbsDash_dot_dot, wcbsMedium_dash_dot_dot,
                                 wcbsSlanted_dash_dot };
enum TCellAlignment { caLeft, caRight, caCentre };

// Names shown by the option lists, in member order.
const QStringList& OutputCollisionPolicyNames();
const QStringList& StringReduceOptionNames();
// Member names of the option set as stored in macro files.
const QStringList& XLSOptionNames();

// Named apart from the foundation's TNotifyEvent, whose sender is a QObject.
using TXLSNotifyEvent = std::function<void(TObjectBase* Sender)>;
using TXLSNotifyBooleanEvent = std::function<void(TObjectBase* Sender, bool& aBoolean)>;
using TNotifyMergeEvent = std::function<void(TObjectBase* Sender, TCellListMergeMode& aMergeMode)>;
using TNotifyFoundCellEvent = std::function<void(TObjectBase* Sender, int aTabIndex, TWorksheetCell* aCell)>;
using TNotifyCellEvent = std::function<void(TObjectBase* Sender, TWorksheetCell* aCell)>;
using TCellOutputEvent = std::function<void(TObjectBase* Sender, const QString& aString, TObjectBase* aObject)>;
using TCellAfterOutputEvent = std::function<void(TObjectBase* Sender, int aLabelCount, int64_t aEllapsedMs)>;

class EBaseXLSException : public plat::Exception { public: using Exception::Exception; };
class EBaseXLSImportException : public EBaseXLSException { public: using EBaseXLSException::EBaseXLSException; };
class EXLSImportNoFile : public EBaseXLSImportException { public: using EBaseXLSImportException::EBaseXLSImportException; };
class ECellException : public EBaseXLSException { public: using EBaseXLSException::EBaseXLSException; };
class EInvalidQuantityCellSortOrder : public ECellException { public: using ECellException::ECellException; };
class EMacroException : public EBaseXLSException { public: using EBaseXLSException::EBaseXLSException; };
class EJsonLoadException : public EMacroException { public: using EMacroException::EMacroException; };
