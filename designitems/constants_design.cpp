/*
 * Converts the designers' shared values between units, enumerations, stored integers and text, and
 * builds the lists of choices shown to the user. The functions keep no state between calls. A
 * material code or alignment text that is not recognised gives a default, not an error.
 */
#include "designitems/constants_design.h"

#include <QCoreApplication>

#include <cmath>

QStringList ScreenResolutionChoices()
{
    static const int sizes[][2] = {{1920, 1080}, {1366, 768}, {1440, 900}, {1536, 864}, {1280, 720}, {1600, 900},
                                   {2560, 1440}, {3840, 2160}, {1360, 768}, {768, 1024}, {1024, 768}};
    QStringList out;
    for (const auto& s : sizes)
        out << QStringLiteral("%1\u00D7%2").arg(s[0]).arg(s[1]);
    return out;
}

double MuToInches(int32_t mu) { return mu / 25400.0; }
double MMToInches(double mm) { return mm / 25.4; }

// Truncation goes toward zero: 1.00003 in is 25400.762 micrometres and gives 25400, and the
// negative length gives -25400.
int64_t InchesToMu(double inches)
{
    return static_cast<int64_t>(std::trunc(inches * 25400.0));
}

TDesignMeasurementSystem MeasurementUnitToSystem(TDesignMeasurementUnit unit)
{
    return unit == unitInch ? TDesignMeasurementSystem::dbImperial : TDesignMeasurementSystem::dbMetric;
}

// Bit 0 stands for isFirst and bit 1 for isLast, so both together give 3. IntToGroupPositions must
// use the same bits; it ignores higher ones, so 6 reads as isLast alone.
int32_t GroupPositionsToInt(TLabelGroupPositions positions)
{
    return (positions.Contains(isFirst) ? 1 : 0) | (positions.Contains(isLast) ? 2 : 0);
}

TLabelGroupPositions IntToGroupPositions(int32_t value)
{
    TLabelGroupPositions s;
    if (value & 1)
        s.Include(isFirst);
    if (value & 2)
        s.Include(isLast);
    return s;
}

TMaterialType MaterialTypeFromCode(const QString& code)
{
    // The index found becomes the enumeration value, so MaterialCodes must keep the order of
    // TMaterialType: "g3" matches index 1, matAdhesive.
    for (size_t i = 0; i < MaterialCodes.size(); ++i)
        if (MaterialCodes[i].compare(code, Qt::CaseInsensitive) == 0)
            return TMaterialType(i);
    return matNonAdhesive;
}

TAlignment AlignmentFromStr(const QString& text)
{
    if (text.startsWith(QLatin1Char('L')))
        return TAlignment::taLeftJustify;
    if (text.startsWith(QLatin1Char('R')))
        return TAlignment::taRightJustify;
    return TAlignment::taCenter;
}

void FillZoomChoices(TZoomChoices& choices, int flags)
{
    choices.clear();
    for (int p : ZoomPercentages)
        choices.append({QStringLiteral("%1%").arg(p), p});
    // The flags are tested one by one and the entries keep this order whatever the bit values:
    // flags 5 adds the window and label entries after the ten percentages.
    if (flags & zfFitWidth)
        choices.append({QCoreApplication::translate("designitems", "Fit display to page width"), -1});
    if (flags & zfFitWindow)
        choices.append({QCoreApplication::translate("designitems", "Fit page within the window"), -2});
    if (flags & zfFitLabel)
        choices.append({QCoreApplication::translate("designitems", "Fit display to the label size"), -3});
}
