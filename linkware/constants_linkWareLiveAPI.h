#pragma once
// Enumerations, fixed text tables and small text routines of the LinkWare
// Live client: data kinds, equipment properties and types, project orders
// and search operators, the texts the browse window shows per data kind,
// and the age text of a project ("1m 3d").
#include "import/typesXLSImport.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <array>

enum TLinkwareDataType { lwLabels, lwEquipment };
enum TEquipmentProp { eModel, eSerial, eFirstUse, eCalibration };
using TEquipmentProps = TEnumSet<TEquipmentProp>;
enum TLinkwareImportOption { lwioShowLineNumbers, lwioDrawFlags };
using TLinkwareImportOptions = TEnumSet<TLinkwareImportOption>;
enum TLinkwareAssetHWType { hwNone, hwMainUnit, hwModule, hwAdapter };
enum TLinkwareProjectOrderBy {
    pobUpdatedAtASC, pobUpdatedAtDESC, pobCreatedAtASC, pobCreatedAtDESC,
    pobStartAtASC, pobStartAtDESC, pobNameASC, pobNameDESC
};
enum TSearchOperator { soAnd, soOr };

constexpr int LinkwareProjectOrderByCount = 8;

// Indexed by TLinkwareDataType (cable IDs, then equipment).
extern const std::array<const char*, 2> LinkwareFilterCaptions;      // with the line number
extern const std::array<const char*, 2> LinkwareBackButtonCaptions;
extern const std::array<const char*, 2> LinkwareNothingChosenHints;
extern const std::array<const char*, 2> LinkwareSortCaptions;
// Indexed by TLinkwareProjectOrderBy.
extern const std::array<const char*, LinkwareProjectOrderByCount> ProjectOrderByDisplayTexts;
extern const std::array<const char*, LinkwareProjectOrderByCount> ProjectOrderByQueryTexts;

// "Main Unit", "Module", "Adapter"; empty for hwNone.
QString HWTypeText(TLinkwareAssetHWType aType);
// The text of a cable test status ("Pass", "Fail", ...); "Unknown" for any
// status the service does not define.
QString LabelStatusText(int aStatus);
// The status of the cable-status filter row that covers aStatus: itself for
// the statuses with a text of their own, else 200, the "Unknown" row, so that
// a status the list does not name (2, or one the service adds) is filtered
// with the other unknown ones instead of vanishing.
int FilterRowStatus(int aStatus);

// The text with the letters A to Z lowered and every other character kept,
// as the runtime's LowerCase does.
QString LowerCaseAZ(const QString& text);

class TUIFuncs {
public:
    TUIFuncs() = delete;
    // The caption followed by the one-character ellipsis.
    static QString AddEllipsis(const QString& aBaseCaption);
    // Lowered (A to Z), then the first letter of the text and the first
    // letter after each ".", "!" or "?" raised.
    static QString SentenceCase(const QString& text);
    // Lowered (A to Z), then the first character and each character after a
    // blank raised when it is a letter a to z.
    static QString TitleCase(const QString& text);
};

// The span between two date-times as years, months, days and (with
// showHours) hours: "2m 15d" in short units, "2 months 15 days" in long
// ones. Both 0 gives empty text; one 0 stands for now.
QString DateSpanText(bool longUnits, bool showHours, plat::TDateTime first, plat::TDateTime second);

// The date-time moved by months calendar months, the day kept where the
// target month has it, else the month's last day; the time of day is kept.
plat::TDateTime IncMonth(plat::TDateTime dt, int months);
