/*
 * Holds one set of thermal printer settings and moves it between defaults, the open job, the
 * stored settings and other instances. The setters funnel through one helper that raises the
 * FAltered flag on a real change, while Clear and Assign write that flag themselves as their last
 * step. RegLoad starts from Clear and compares the stored part number with QzPartNum, so QzPartNum
 * must be set before it is called. Counting RFID stock relies on the hooks held in
 * ThermalStockHooks, which have to be filled first. The two conversions at the end are static
 * arithmetic and touch no instance.
 */
#include "printing/options/ThermalOptions.h"

#include "platform/rtl/Rtl.h"
#include "printing/options/PrintServices.h"

#include <cmath>

namespace {

const QString kOptionsKey = QStringLiteral("settings\\Options");

// Raises altered only when the value really differs and never lowers it, so storing an equal value
// leaves an unaltered set unaltered.
template <typename T> void setValue(T& field, const T& value, bool& altered)
{
    if (field != value) {
        field = value;
        altered = true;
    }
}

// Keeps ASCII letters and digits only; accented letters are dropped along with blanks and
// punctuation, so "AB-12/3" becomes "AB123".
QString alphanumeric(const QString& text)
{
    QString out;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            out += c;
    return out;
}

QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

TThermalStockHooks& ThermalStockHooks()
{
    // A function-local static is built on the first call, so code that runs during static
    // initialisation in another file can already fill or read the hooks.
    static TThermalStockHooks hooks;
    return hooks;
}

TThermalOptions::TThermalOptions() { Clear(true); }

TThermalOptions& ProgramThermalOptions()
{
    static TThermalOptions options;
    return options;
}

// Resets the set. QzPartNum and FRFIDTag are left as they are, which RegLoad needs because it
// compares the part number after calling this.
void TThermalOptions::Clear(bool ForceDefaults)
{
    // These five are reset before the hook runs, so values the hook puts into them survive.
    Port = QStringLiteral("USB001");
    JobName.clear();
    FDevice = tptCitizen300;
    FRunOff = 0;
    FMaterialsize = 0;
    const auto& fromJob = ThermalStockHooks().LoadFromOpenJob;
    // The defaults apply when forced, when no hook is set, or when the hook returns false. When it
    // returns true the whole block is skipped, so the hook must have supplied these fields itself;
    // one it leaves out keeps its earlier value.
    if (ForceDefaults || !fromJob || !fromJob(*this)) {
        FSpeed = 2;
        FSensor = tseNone;
        FSensitivity = tsvHigh;
        FDelay = 5000;
        FCutter = false;
        FCutterAction = QStringLiteral("THROUGH");
        FCutPos = 120;
        FCutFreq = 1;
        // Forced defaults give a run-off of 70, whereas a fallback without an open job gives 0.
        FRunOff = ForceDefaults ? 70 : 0;
        FDarkness = 25;
        FFeed = false;
        FPaperMuWidth = 210000;
        FPaperMuHeight = 297000;
        FRotated = false;
        FPaperHPos = 0;
        FPaperVPos = 0;
        FHShift = 0;
        FOffsetX = 0;
        FOffsetY = 0;
        FDoubleHeat = false;
        FDoublePrint = 75;
        FRollBack = true;
    }
    // Must stay last: the hook may use the setters, which would leave the flag raised.
    FAltered = false;
}

// Copies the settings through the setters, then takes over the source's FAltered, so the marks the
// setters make on the way do not last.
void TThermalOptions::Assign(const TThermalOptions& Source)
{
    if (&Source == this)
        return;
    Port = Source.Port;
    SetDevice(Source.FDevice);
    SetSpeed(Source.FSpeed);
    SetSensor(Source.FSensor);
    SetSensitivity(Source.FSensitivity);
    SetCutter(Source.FCutter);
    SetCutterAction(Source.FCutterAction);
    SetCutPos(Source.FCutPos);
    SetCutFreq(Source.FCutFreq);
    SetRunOff(Source.FRunOff);
    SetDelay(Source.FDelay);
    SetDarkness(Source.FDarkness);
    SetPaperMuWidth(Source.FPaperMuWidth);
    SetPaperMuHeight(Source.FPaperMuHeight);
    SetFeed(Source.FFeed);
    SetMaterialsize(Source.FMaterialsize);
    QzPartNum = Source.QzPartNum;
    JobName = Source.JobName;
    SetRotated(Source.FRotated);
    SetPaperHPos(Source.FPaperHPos);
    SetPaperVPos(Source.FPaperVPos);
    SetHShift(Source.FHShift);
    SetOffsetX(Source.FOffsetX);
    SetOffsetY(Source.FOffsetY);
    // Material already in use here is not replaced. Otherwise a Clone of the source's tag is
    // stored instead of its shared pointer. A source without a tag record leaves the present
    // material in place.
    const bool inUse = FRFIDTag && FRFIDTag->GetInUse();
    if (!inUse) {
        if (TThermalMaterial* tag = Source.GetRFIDTag())
            FRFIDTag = tag->Clone();
    }
    SetDoubleHeat(Source.FDoubleHeat);
    SetDoublePrint(Source.FDoublePrint);
    SetRollBack(Source.FRollBack);
    // Has to follow every setter call above, as each of them can raise the flag.
    FAltered = Source.FAltered;
}

// Loads in two stages: port and printer type apply to any template, the rest only when the stored
// part number equals QzPartNum. Clear has lowered FAltered by then, so it ends up raised when a
// setter stores something other than what Clear left.
void TThermalOptions::RegLoad()
{
    TPrintServices& s = PrintServices();
    Clear(false);
    Port = s.ReadString(kOptionsKey, QStringLiteral("ThermalPrintDevice"), QStringLiteral("USB001:"));
    const int32_t device = ReadPrintInteger(kOptionsKey, QStringLiteral("ThermalPrinterType"), 2);
    // The range is checked before the cast: a stored 3 becomes tptPaxar, while a missing entry
    // reads as 2, tptCitizen300.
    SetDevice(device >= tptPaxar && device <= tptCitizen300 ? ThermalPrinterType(device) : tptPaxar);
    const QString part = s.ReadString(kOptionsKey, QStringLiteral("ThermalPrintPartNo"), QString());
    if (part != QzPartNum)
        return; // saved for another template: the template's own values stay
    SetCutter(ReadPrintInteger(kOptionsKey, QStringLiteral("ThermalPrintCutterOn"), 0) != 0);
    SetCutterAction(s.ReadString(kOptionsKey, QStringLiteral("ThermalPrintCutterAction"), QStringLiteral("THROUGH")));
    SetCutPos(ReadPrintInteger(kOptionsKey, QStringLiteral("CitizenCutterOffset"), 120));
    SetCutFreq(ReadPrintInteger(kOptionsKey, QStringLiteral("CitizenCutterFrequency"), 1));
    SetRunOff(ReadPrintInteger(kOptionsKey, QStringLiteral("CitizenRunOffLen"), 70));
    SetDarkness(ReadPrintInteger(kOptionsKey, QStringLiteral("ThermalPrintContrast"), 28));
    const int32_t speed = ReadPrintInteger(kOptionsKey, QStringLiteral("CitizenFeedSpeed"), 2);
    // Checked before narrowing to eight bits; 300 falls back to 2 instead of wrapping to 44.
    SetSpeed(speed >= 0 && speed <= 255 ? uint8_t(speed) : uint8_t(2));
    bool rollBack = true;
    const QString tmpl = s.TemplateFileName();
    if (!tmpl.isEmpty()) {
        // Roll-back is kept per template file name under a key of its own. Blank or non-numeric
        // text leaves it on, "0" turns it off, and any other whole number turns it on.
        const QString v = s.ReadString(QStringLiteral("settings\\RollBackOverride"), tmpl, QString()).trimmed();
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok)
            rollBack = n != 0;
    }
    SetRollBack(rollBack);
}

// Writes the part number together with the values so that RegLoad can tell which template they
// belong to. Sensor, delay, paper size, offsets and roll-back are not written here, and FAltered
// stays as it is.
void TThermalOptions::RegSave() const
{
    TPrintServices& s = PrintServices();
    auto put = [&](const char* name, const QString& value) { s.WriteString(kOptionsKey, QString::fromLatin1(name), value); };
    put("ThermalPrintDevice", Port);
    put("ThermalPrintPartNo", QzPartNum);
    put("ThermalPrinterType", QString::number(int(FDevice)));
    put("ThermalPrintCutterOn", boolText(FCutter));
    put("ThermalPrintCutterAction", FCutterAction);
    put("CitizenCutterOffset", QString::number(FCutPos));
    put("CitizenCutterFrequency", QString::number(FCutFreq));
    put("CitizenRunOffLen", QString::number(FRunOff));
    put("ThermalPrintContrast", QString::number(FDarkness));
    put("CitizenFeedSpeed", QString::number(int(FSpeed)));
}

// None of these setters checks a range; values from outside have to be checked by the caller, as
// RegLoad does for printer type and speed.
void TThermalOptions::SetRollBack(bool Value) { setValue(FRollBack, Value, FAltered); }
void TThermalOptions::SetDevice(ThermalPrinterType Value) { setValue(FDevice, Value, FAltered); }
void TThermalOptions::SetSpeed(uint8_t Value) { setValue(FSpeed, Value, FAltered); }
void TThermalOptions::SetSensor(TThermalSensor Value) { setValue(FSensor, Value, FAltered); }
void TThermalOptions::SetSensitivity(TThermalSensitivy Value) { setValue(FSensitivity, Value, FAltered); }
void TThermalOptions::SetDelay(int32_t Value) { setValue(FDelay, Value, FAltered); }
void TThermalOptions::SetCutter(bool Value) { setValue(FCutter, Value, FAltered); }
void TThermalOptions::SetCutterAction(const QString& Value) { setValue(FCutterAction, Value, FAltered); }
void TThermalOptions::SetCutPos(int32_t Value) { setValue(FCutPos, Value, FAltered); }
void TThermalOptions::SetCutFreq(int32_t Value) { setValue(FCutFreq, Value, FAltered); }
void TThermalOptions::SetDoublePrint(int32_t Value) { setValue(FDoublePrint, Value, FAltered); }
void TThermalOptions::SetDoubleHeat(bool Value) { setValue(FDoubleHeat, Value, FAltered); }
void TThermalOptions::SetRunOff(int32_t Value) { setValue(FRunOff, Value, FAltered); }
void TThermalOptions::SetDarkness(int32_t Value) { setValue(FDarkness, Value, FAltered); }
void TThermalOptions::SetFeed(bool Value) { setValue(FFeed, Value, FAltered); }
void TThermalOptions::SetPaperMuWidth(int32_t Value) { setValue(FPaperMuWidth, Value, FAltered); }
void TThermalOptions::SetPaperMuHeight(int32_t Value) { setValue(FPaperMuHeight, Value, FAltered); }
void TThermalOptions::SetMaterialsize(int32_t Value) { setValue(FMaterialsize, Value, FAltered); }
void TThermalOptions::SetRotated(bool Value) { setValue(FRotated, Value, FAltered); }
void TThermalOptions::SetPaperHPos(int32_t Value) { setValue(FPaperHPos, Value, FAltered); }
void TThermalOptions::SetPaperVPos(int32_t Value) { setValue(FPaperVPos, Value, FAltered); }
void TThermalOptions::SetHShift(int32_t Value) { setValue(FHShift, Value, FAltered); }
void TThermalOptions::SetOffsetX(int32_t Value) { setValue(FOffsetX, Value, FAltered); }
void TThermalOptions::SetOffsetY(int32_t Value) { setValue(FOffsetY, Value, FAltered); }

// The pointer is borrowed from FRFIDTag. SetRFIDTag or Assign may replace that material, so
// callers should fetch it anew instead of keeping it.
TThermalMaterial* TThermalOptions::GetRFIDTag() const
{
    return FRFIDTag && FRFIDTag->IsTag() ? FRFIDTag.get() : nullptr;
}

bool TThermalOptions::JobIs(const TThermalOptions* options, const QString& prefix)
{
    if (!options)
        return false;
    const QString part = alphanumeric(options->QzPartNum);
    const QString want = alphanumeric(prefix);
    // An empty part number matches nothing, whereas a prefix that reduces to nothing matches any
    // part number that is not empty.
    return !part.isEmpty() && part.startsWith(want, Qt::CaseSensitive);
}

bool TThermalOptions::UseRFIDMaterial()
{
    TThermalMaterial* tag = GetRFIDTag();
    const auto& verify = ThermalStockHooks().VerifyMaterial;
    // A missing tag and an unset hook both count as not verified, so printing stops in either
    // case.
    const bool verified = tag && verify && verify(*tag);
    if (verified) {
        // The page is counted before the roll data is written, so that the written count includes
        // it. The lead-in is marked as printed even when the write fails.
        tag->Use(1);
        const bool recorded = tag->WriteUsedRollData();
        tag->SetLeadinPrinted(true);
        // Printing on would use stock that no tag remembers.
        if (!recorded) {
            PrintServices().Dump(QStringLiteral("RFID:Used material not recorded"), QString());
            PrintAbort = true;
            return false;
        }
    } else {
        PrintServices().Dump(QStringLiteral("RFID:Material not verified"), QString());
        // PrintAbort is only ever set in this method; clearing it for the next run is left to
        // others.
        PrintAbort = true;
    }
    return verified;
}

int32_t TThermalOptions::muToPrnPix(int32_t mu, int32_t dpi)
{
    // Multiplying as unsigned makes an overflow wrap instead of being undefined. At 300 dpi the
    // product fits a signed 32-bit value up to 7158278 micrometres.
    const int32_t p = int32_t(uint32_t(mu) * uint32_t(dpi)); // 32-bit product, as the printer code computes it
    // The dot count is first rounded to three decimals, then to a whole number with ties going to
    // the even one. At 300 dpi 210000 gives 2480.315 and so 2480; 127 gives 1.5 and so 2, but 381
    // gives 4.5 and so 4.
    const double inches = std::round(1000.0 * double(p) / 25400.0) / 1000.0;
    return int32_t(plat::RoundHalfEven(inches));
}

int32_t TThermalOptions::PrnPixToMu(int32_t pixels, int32_t dpi)
{
    if (dpi <= 0)
        return 0;
    const double x = double(pixels) / double(dpi);
    // Goes by way of whole ten-thousandths of an inch, so a round trip is not exact: 2480 dots at
    // 300 dpi are 82667 of them, which is 209974 micrometres and not 210000.
    const double tenThousandths = double(plat::RoundHalfEven(x * 10000.0));
    return int32_t(std::round(tenThousandths * 254.0 / 100.0));
}
