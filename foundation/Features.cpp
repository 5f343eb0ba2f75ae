/*
 * Holds the switch set and the command-line results in one process-wide State. ProcessCommandLine
 * sends each argument to ApplyCommandLineSwitch, to the import hook or to the file to open; a
 * named switch changed by command is also stored through persist, while SetFeatures and
 * ReplaceFeatures change memory alone. ApplyEditionDefaults rebuilds the set in layers: edition
 * defaults, stored values, then the start-up arguments. The extension, the hooks and those
 * arguments have to be set before the calls that use them.
 */
#include "foundation/Features.h"

#include "foundation/ProductInfo.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"

#include <QFileInfo>

namespace {

struct State {
    TFeatureSet set;
    QString fileToOpen;
    QString vozeRuvExt = QStringLiteral(".qzr");
    QStringList startupArgs;
    TVozeRuvImportHook importHook;
    TEditionIconHook iconHook;
    bool dumpHookInstalled = false;
};

State& state()
{
    static State s;
    return s;
}

// The dump asks the set for the diagnostic switch; installed with the first
// change of the set.
void installDumpHook()
{
    State& s = state();
    if (s.dumpHookInstalled)
        return;
    s.dumpHookInstalled = true;
    SetDumpSwitchQuery([] { return HasFeature(swDiagnostic); });
}

const QString kFeatureSettings = QStringLiteral("settings");

QString featValue(const char* name)
{
    return QStringLiteral("feat") + QLatin1String(name);
}

// Stores a chosen state against the default: a value only where they differ.
void persist(const TNamedFeature& f, bool on)
{
    // CUTTER (36) is on by default, so "CUTTER-" stores "0" under "featCUTTER" and "CUTTER+"
    // deletes that value. RFID (7) is off by default, so there it is the on state that stores "1".
    const bool def = DefaultFeatures().Has(f.Number);
    if (on == def)
        DeleteRegValue(0, kFeatureSettings, featValue(f.Name));
    else
        WriteRegString(0, kFeatureSettings, featValue(f.Name), on ? QStringLiteral("1") : QStringLiteral("0"));
}

TFeatureSet loggingSet()
{
    // The diagnostic switch is worked out from these four after each command, so a diagnostic
    // state set by other means lasts only until the next one.
    return {swLogComms, swLogRFData, swLogTherm, swLogFindTherm};
}

} // namespace

TFeatureSet::TFeatureSet(std::initializer_list<int> switches)
{
    for (int n : switches)
        Include(n);
}

bool TFeatureSet::Has(int n) const
{
    // Switch 13 is byte 1, bit 5 (mask 0x20). Numbers outside 0 to 55 read as off here and are
    // ignored by Include and Exclude, so no index passes the 7 bytes.
    if (n < 0 || n >= FeatureCount)
        return false;
    return FBytes[static_cast<size_t>(n / 8)] & (1u << (n % 8));
}

void TFeatureSet::Include(int n)
{
    if (n >= 0 && n < FeatureCount)
        FBytes[static_cast<size_t>(n / 8)] |= static_cast<uint8_t>(1u << (n % 8));
}

void TFeatureSet::Exclude(int n)
{
    if (n >= 0 && n < FeatureCount)
        FBytes[static_cast<size_t>(n / 8)] &= static_cast<uint8_t>(~(1u << (n % 8)));
}

bool TFeatureSet::Empty() const
{
    for (uint8_t b : FBytes)
        if (b)
            return false;
    return true;
}

bool TFeatureSet::ContainsAll(const TFeatureSet& other) const
{
    // An empty other passes, as no byte of it asks for a bit; ContainsAny answers false for the
    // same set.
    for (size_t i = 0; i < FBytes.size(); ++i)
        if ((FBytes[i] & other.FBytes[i]) != other.FBytes[i])
            return false;
    return true;
}

bool TFeatureSet::ContainsAny(const TFeatureSet& other) const
{
    for (size_t i = 0; i < FBytes.size(); ++i)
        if (FBytes[i] & other.FBytes[i])
            return true;
    return false;
}

TFeatureSet TFeatureSet::operator|(const TFeatureSet& o) const
{
    TFeatureSet r = *this;
    for (size_t i = 0; i < FBytes.size(); ++i)
        r.FBytes[i] |= o.FBytes[i];
    return r;
}

TFeatureSet TFeatureSet::operator-(const TFeatureSet& o) const
{
    TFeatureSet r = *this;
    for (size_t i = 0; i < FBytes.size(); ++i)
        r.FBytes[i] &= static_cast<uint8_t>(~o.FBytes[i]);
    return r;
}

const std::array<TNamedFeature, 20>& NamedFeatures()
{
    // Names are upper case because commands are upper-cased before they are compared. A new row
    // also changes the 20 in the header.
    static const std::array<TNamedFeature, 20> table{{
        {swNoSplash, "NOSPLASH", "Splash screen suppression", nullptr},
        {swDataMatrix, "DATAMATRIX", "DataMatrix support", nullptr},
        {swBarcode, "BARCODE", "Barcode support", nullptr},
        {swCutter, "CUTTER", "Thermal printer cutter", nullptr},
        {swBitmapPreview, "BITMAP", "Printer output preview", nullptr},
        {swDoubleSided, "DSPRINT!", "Double Sided Printing", nullptr},
        {swLowerDpi, "LOWERDPI", "200DPI Printer support", nullptr},
        {swClpPrinter, "CLPPRINTER", "CLP-631 Printer support", nullptr},
        {swPrintToFile, "PRINTTOFILE", "Print to File support", nullptr},
        {swRFID, "RFID", "RFID reader mode", nullptr},
        {swFieldEdit, "FIELDEDIT", "Field Editor mode", nullptr},
        {swCustomSplit, "CUSTOMSPLIT", "Force custom split for all labels", nullptr},
        {swWebUpdate, "WEBUPDATE", "Embedded Web Update", nullptr},
        {swProfiling, "PROFILING", "Code profiling", nullptr},
        {swUseHBTest, "USEHBTEST", "Use HBTest Server", "HBTest Server"},
        {swLogComms, "LOGCOMMS", "Comms logging", nullptr},
        {swLogRFData, "LOGRFDATA", "RFID logging", nullptr},
        {swLogTherm, "LOGTHERM", "Thermal printing logging", nullptr},
        {swLogFindTherm, "LOGFINDTHERM", "Thermal locate logging", nullptr},
        {swVivor, "VIVOR", "Vuzer Ovodirodv 1", "Vuzer Ovodirod v1"},
    }};
    return table;
}

bool HasFeature(int n)
{
    return state().set.Has(n);
}

bool HasAnyFeature(const TFeatureSet& set)
{
    return state().set.ContainsAny(set);
}

bool HasAllFeatures(const TFeatureSet& set)
{
    return state().set.ContainsAll(set);
}

bool SetFeatures(const TFeatureSet& set, TFeatureMode mode)
{
    installDumpHook();
    State& s = state();
    bool add = mode == fmAdd;
    // With 13 and 14 given and only 13 on, toggle adds both and returns true; a second toggle
    // removes both and returns false.
    if (mode == fmToggle)
        add = !s.set.ContainsAll(set);
    if (add)
        s.set = s.set | set;
    else
        s.set = s.set - set;
    return add;
}

TFeatureSet CurrentFeatures()
{
    return state().set;
}

void ReplaceFeatures(const TFeatureSet& set)
{
    installDumpHook();
    state().set = set;
}

TFeatureSet DefaultFeatures()
{
    TFeatureSet set{1, 2, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 25, 29, 36, 37, 38, 40, 42};
    const TOEMVersion brand = CurrentOEMVersion();
    if (brand == oemTormaque || brand == oemVandrel || brand == oemQuessor)
        set.Exclude(swThermal);
    return set;
}

TFeatureSet VuvizerodFeatures()
{
    // Switch 6 is in its own set, so ApplyEditionDefaults finds the edition again on its next run.
    return {2, 6, 13, 14, 15, 17, 20, 37, 38};
}

void ApplyFeatureCommand(const QString& command, bool value, QString& description)
{
    installDumpHook();
    State& s = state();
    const QString cmd = command.toUpper();
    const bool defaults = cmd == QLatin1String("DEFAULTS");
    if (defaults) {
        s.set = DefaultFeatures();
        description = QStringLiteral("All switches applicable to this version");
    }
    // The whole name has to match, unlike on the command line. "DEFAULTS" matches no name, so each
    // named switch loses its stored value. An unknown command leaves description as it was.
    for (const TNamedFeature& f : NamedFeatures()) {
        if (cmd == QLatin1String(f.Name)) {
            s.set.Set(f.Number, value);
            persist(f, value);
            description = QLatin1String(f.Description);
        } else if (defaults) {
            DeleteRegValue(0, kFeatureSettings, featValue(f.Name));
        }
    }
    s.set.Set(swDiagnostic, s.set.ContainsAll(loggingSet()));
}

void ApplyCommandLineSwitch(const QString& textIn, QString& description)
{
    installDumpHook();
    State& s = state();
    QString text = textIn.toUpper();
    const bool defaults = text == QLatin1String("DEFAULTS");
    if (defaults)
        s.set = DefaultFeatures();
    for (const TNamedFeature& f : NamedFeatures()) {
        const QString name = QLatin1String(f.Name);
        // Read before the match, since a bare name turns this state round. The set's current state
        // is handed in as the fallback.
        const bool persisted = ReadRegBool(kFeatureSettings, featValue(f.Name), s.set.Has(f.Number));
        const int at = text.indexOf(name);
        if (at >= 0) {
            // Cut to start at the found name, so that what follows it is the sign; later names are
            // searched in the shortened text.
            text = text.mid(at);
            const QString rest = text.mid(name.size());
            bool on;
            // Exactly one character after the name decides: "RFID+" is on, "RFID-" or another
            // single character off. "RFID" alone, or with a longer tail, flips the stored state.
            if (rest.size() == 1)
                on = rest == QLatin1String("+");
            else
                on = !persisted;
            persist(f, on);
            s.set.Set(f.Number, on);
            description = QLatin1String(f.CommandLineDescription ? f.CommandLineDescription : f.Description);
        } else if (defaults) {
            DeleteRegValue(0, kFeatureSettings, featValue(f.Name));
        } else {
            // Switches not named take their stored state, so each call also reloads the rest of
            // the named ones.
            s.set.Set(f.Number, persisted);
        }
    }
    s.set.Set(swDiagnostic, s.set.ContainsAny(loggingSet()));
    if (defaults)
        description.clear();
}

bool ProcessCommandLine(const QStringList& arguments)
{
    State& s = state();
    // Cleared first, so a run without a job file leaves it empty.
    s.fileToOpen.clear();
    for (const QString& arg : arguments) {
        if (arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/'))) {
            // A path such as "/home/user/job.qzj" that exists is a file, not
            // a switch: on this system paths begin with "/".
            if (!(arg.startsWith(QLatin1Char('/')) && QFileInfo(arg).isFile())) {
                QString description;
                ApplyCommandLineSwitch(arg.mid(1), description);
                continue;
            }
        }
        const QFileInfo fi(arg);
        if (!fi.isFile())
            continue;
        // The stored extension includes its dot, and suffix() is the part after the last dot:
        // "a.b.QZR" gives ".qzr" and matches.
        if (QLatin1Char('.') + fi.suffix().toLower() == s.vozeRuvExt.toLower()) {
            if (s.importHook)
                s.importHook(fi.absoluteFilePath());
        } else {
            s.fileToOpen = fi.absoluteFilePath();
        }
    }
    return !arguments.isEmpty();
}

QString EditionIconResource(bool vuvizerod)
{
    switch (CurrentOEMVersion()) {
    case oemTormaque: return vuvizerod ? QStringLiteral("ICONSAT_TORMAQUE") : QStringLiteral("ICONEXT_TORMAQUE");
    case oemVandrel: return vuvizerod ? QStringLiteral("ICONSAT_VANDREL") : QStringLiteral("ICONEXT_VANDREL");
    case oemQuessor: return vuvizerod ? QStringLiteral("ICONSAT_QUESSOR") : QStringLiteral("ICONEXT_QUESSOR");
    default: return vuvizerod ? QStringLiteral("ICONSAT") : QStringLiteral("ICONEXT");
    }
}

bool ApplyEditionDefaults()
{
    installDumpHook();
    State& s = state();
    // Read before the set is replaced, as the set itself records the edition.
    const bool vuvizerod = s.set.Has(swVuvizerod);
    s.set = vuvizerod ? VuvizerodFeatures() : DefaultFeatures();
    QString description;
    // "ALL" contains no switch name, so this lays the stored values over the fresh set. The
    // arguments come after it and so win over them.
    ApplyCommandLineSwitch(QStringLiteral("ALL"), description);
    // The replay runs the whole command line again, imports and file to open included.
    if (!s.startupArgs.isEmpty())
        ProcessCommandLine(s.startupArgs);
    if (s.iconHook)
        s.iconHook(EditionIconResource(vuvizerod));
    return true;
}

QString CommandLineFileToOpen()
{
    return state().fileToOpen;
}

void ClearCommandLineFileToOpen()
{
    state().fileToOpen.clear();
}

void SetVozeRuvExtension(const QString& ext)
{
    state().vozeRuvExt = ext;
}

QString VozeRuvExtension()
{
    return state().vozeRuvExt;
}

void SetStartupArguments(const QStringList& arguments)
{
    state().startupArgs = arguments;
}

QStringList StartupArguments()
{
    return state().startupArgs;
}

void SetVozeRuvImportHook(TVozeRuvImportHook hook)
{
    // An empty hook is allowed: ProcessCommandLine then passes over files with this extension, and
    // they do not become the file to open.
    state().importHook = std::move(hook);
}

void SetEditionIconHook(TEditionIconHook hook)
{
    // Kept for the next ApplyEditionDefaults; setting it does not apply an icon by itself.
    state().iconHook = std::move(hook);
}
