/*
 * Supplies the display units and printer ports that printing's windows ask for, through a
 * replaceable table whose defaults go to PrintServices. The unit helpers all decide through
 * PrintUnitsCode, so replacing the UnitsCode hook changes suffix and conversions together.
 */
#include "printing/PrintShellHooks.h"

#include "foundation/PrnRec.h"
#include "printing/options/PrintServices.h"

namespace {

TPrintShellHooks defaultShellHooks()
{
    TPrintShellHooks h;
    h.UnitsCode = [] {
        return PrintServices().ReadString(QStringLiteral("settings"), QStringLiteral("Units"), QStringLiteral("millimeters"))
                       .compare(QLatin1String("inches"), Qt::CaseInsensitive) == 0
                   ? 0
                   : 2;
    };
    h.SetUnitsCode = [](int code) {
        PrintServices().WriteString(QStringLiteral("settings"), QStringLiteral("Units"),
                                    code == 0 ? QStringLiteral("inches") : QStringLiteral("millimeters"));
    };
    h.MainPort = [] { return QString(); };
    h.MainPort2 = [] { return PrintServices().SecondPort(); };
    return h;
}

} // namespace

TPrintShellHooks& PrintShellHooks()
{
    static TPrintShellHooks h = defaultShellHooks();
    return h;
}

void ResetPrintShellHooks() { PrintShellHooks() = defaultShellHooks(); }

// Folds each answer to 0 or 2: a hook returning 1, or an empty hook, counts as millimetres, so
// callers need no third case.
int PrintUnitsCode() { return PrintShellHooks().UnitsCode && PrintShellHooks().UnitsCode() == 0 ? 0 : 2; }

bool PrintUnitsInches() { return PrintUnitsCode() == 0; }

QString PrintUnitsSuffix() { return PrintUnitsInches() ? QStringLiteral("in.") : QStringLiteral("mm."); }

int32_t PrintUnitsToMu(double value) { return PrintUnitsInches() ? InchToMu(value) : MMToMu(value); }

double PrintMuToUnits(int32_t mu) { return PrintUnitsInches() ? MuToInch(mu) : MuToMM(mu); }
