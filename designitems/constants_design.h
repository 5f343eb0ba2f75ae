#pragma once
// Vocabulary the designers share: enumerations, unit conversions, material
// and measurement tables, the zoom choices and the typed design property.
#include "designer/DesignBoxTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

enum TMaterialType { matNonAdhesive, matAdhesive };
enum TDesignMeasurementUnit { unitInch, unitMM };
enum TCutMarkPenStyle { cpsSolid, cpsDash, cpsDashDot, cpsDot, cpsClear };
enum TCutMark { cmGroup, cmJobStart, cmJobEnd, cmPanel };
using TCutMarks = TSet<TCutMark>;
enum TChildItemAlignment { ciaAsDesigned, ciaLeftSides, ciaVertCentres, ciaRightSides };
enum TLaterality { latLeft, latRight };
enum TLabelGroupPosition { isFirst, isLast };
using TLabelGroupPositions = TSet<TLabelGroupPosition>;
enum TAutoSizeFont { asfFitMe, asfDontFitMe, asfStretch };
enum TNudgeOption { nudgeAllRows, nudgeBothMargins };
using TNudgeOptions = TSet<TNudgeOption>;
enum TDesignPropertyType { dpClassname, dpLeft, dpTop, dpWidth, dpHeight, dpItemNumber };

// One typed value of the panel designer's property list.
template <class T>
struct TDesignProperty {
    explicit TDesignProperty(const T& value) : fValue(value) {}
    T fValue;
    bool fModified = false;
};

inline const std::array<QString, 2> MeasurementUnitAbbreviations{QStringLiteral("in"), QStringLiteral("mm")};
inline const std::array<QString, 2> MeasurementUnitNames{QStringLiteral("Inches"), QStringLiteral("Millimetres")};
inline const std::array<QString, 2> MaterialNames{QStringLiteral("Non-adhesive"), QStringLiteral("Adhesive")};
// The material part of panel label stock order codes ("PP/K4-06/50X2TW").
inline const std::array<QString, 2> MaterialCodes{QStringLiteral("K4"), QStringLiteral("G3")};
constexpr TMaterialType DefaultMaterialType = matNonAdhesive;
// Screen resolutions offered by the workshop's preview.
QStringList ScreenResolutionChoices();

constexpr TColor LabelColour = 0xFFFFFF;
constexpr TColor LabelItemColour = 0xFFFFFF;
constexpr TColor LabelOutlinePenColour = 0xE0E0E0;
constexpr TColor CutMarkColour = 0;

// Option controls: the unit toggle is on for millimetres.
constexpr bool MeasurementUnitToToggle(TDesignMeasurementUnit u) { return u == unitMM; }
constexpr TDesignMeasurementUnit ToggleToMeasurementUnit(bool on) { return on ? unitMM : unitInch; }
// A toggle button's caption is bold while the button is down.
constexpr bool ToggleCaptionBold(bool down) { return down; }

inline constexpr std::array<int, 10> ZoomPercentages{25, 50, 75, 90, 100, 125, 150, 200, 300, 500};

double MuToInches(int32_t mu);
double MMToInches(double mm);
// Truncated, not rounded.
int64_t InchesToMu(double inches);
TDesignMeasurementSystem MeasurementUnitToSystem(TDesignMeasurementUnit unit);
int32_t GroupPositionsToInt(TLabelGroupPositions positions);
TLabelGroupPositions IntToGroupPositions(int32_t value);
// Case-insensitive; matNonAdhesive when no code matches.
TMaterialType MaterialTypeFromCode(const QString& code);
// "L…" left, "R…" right (case-sensitive), anything else centred.
TAlignment AlignmentFromStr(const QString& text);

// Zoom list entries: the text shown and the zoom it stands for (-1 fit to
// width, -2 fit the page in the window, -3 fit the label).
using TZoomChoices = QList<QPair<QString, int>>;
enum TZoomFitFlag { zfFitWidth = 2, zfFitWindow = 1, zfFitLabel = 4 };
void FillZoomChoices(TZoomChoices& choices, int flags);
