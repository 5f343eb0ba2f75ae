#pragma once
// The process-wide set of 56 numbered feature switches and the program's
// command line. The set starts from the brand's defaults, is replaced by a
// fixed set while a Vuvizerod job is open, and is changed by command-line
// switches ("-NAME+", "/NAME-", "-NAME" toggles), by the per-user values
// "settings" / "feat" + NAME that remember those changes, and by commands of
// the update server.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

// Switch numbers the program asks for by name.
enum TFeatureSwitch : int {
    swTemplateEdit = 1,
    swListExportCSV = 2,
    swDeveloper = 4,
    swDiagnostic = 5,
    swVuvizerod = 6,
    swRFID = 7,
    swProfiling = 8,
    swArialDefaultFont = 9,
    swDesignerTag10 = 11,
    swBarcode = 13,
    swDataMatrix = 14,
    swFieldDrawing = 15,
    swLayout = 16,
    swFontCommands = 17,
    swFieldEdit = 18,
    swCustomSplit = 19,
    swThermal = 20,
    swWebUpdateMenu = 21,
    swListExport = 22,
    swAllLines = 23,
    swDoubleSided = 24,
    swFineAdjust = 25,
    swCounters = 28,
    swSendToVuvizerod = 29,
    swLowerDpi = 30,
    swClpPrinter = 31,
    swNoSplash = 32,
    swBitmapPreview = 35,
    swCutter = 36,
    swPrintToFile = 38,
    swLineFields = 39,
    swWebUpdate = 40,
    swUseHBTest = 41,
    swLogComms = 45,
    swLogRFData = 46,
    swLogTherm = 47,
    swLogFindTherm = 48,
    swVivor = 49,
};

constexpr int FeatureCount = 56;

// A set of switches in its 7-byte form: switch n is bit n mod 8 of byte
// n div 8.
class TFeatureSet {
public:
    TFeatureSet() = default;
    TFeatureSet(std::initializer_list<int> switches);
    static TFeatureSet FromBytes(const std::array<uint8_t, 7>& bytes) { TFeatureSet s; s.FBytes = bytes; return s; }

    bool Has(int n) const;
    void Include(int n);
    void Exclude(int n);
    void Set(int n, bool on) { on ? Include(n) : Exclude(n); }
    bool Empty() const;
    bool ContainsAll(const TFeatureSet& other) const;
    bool ContainsAny(const TFeatureSet& other) const;
    TFeatureSet operator|(const TFeatureSet& o) const;
    TFeatureSet operator-(const TFeatureSet& o) const;
    bool operator==(const TFeatureSet&) const = default;
    const std::array<uint8_t, 7>& Bytes() const { return FBytes; }

private:
    std::array<uint8_t, 7> FBytes{};
};

enum TFeatureMode { fmAdd, fmRemove, fmToggle };

// One named switch: number, command name, description, and the name the
// command line shows when it differs.
struct TNamedFeature {
    int Number;
    const char* Name;
    const char* Description;
    const char* CommandLineDescription; // nullptr: same as Description
};
// The named switches in the order the command processing walks them.
const std::array<TNamedFeature, 20>& NamedFeatures();

bool HasFeature(int n);
bool HasAnyFeature(const TFeatureSet& set);
bool HasAllFeatures(const TFeatureSet& set);
// Toggle removes the set when all of it is on and adds it otherwise.
// Returns whether the set was added.
bool SetFeatures(const TFeatureSet& set, TFeatureMode mode);
TFeatureSet CurrentFeatures();
void ReplaceFeatures(const TFeatureSet& set);
TFeatureSet DefaultFeatures();
TFeatureSet VuvizerodFeatures();

// A command of the update server ("DEFAULTS" or a switch name).
void ApplyFeatureCommand(const QString& command, bool value, QString& description);
// One command-line switch without its "-" or "/".
void ApplyCommandLineSwitch(const QString& text, QString& description);
// Switches, VozeRuv imports and the file to open; true when there was at
// least one argument. Arguments are the program's, without the program name.
bool ProcessCommandLine(const QStringList& arguments);
bool ApplyEditionDefaults();

// The job file named on the command line (the last existing one), or empty.
QString CommandLineFileToOpen();
void ClearCommandLineFileToOpen();
// The VozeRuv extension the main window sets (".qzr").
void SetVozeRuvExtension(const QString& ext);
QString VozeRuvExtension();
// The arguments the program was started with (ApplyEditionDefaults replays
// them); set by main().
void SetStartupArguments(const QStringList& arguments);
QStringList StartupArguments();

// Hooks that later subsystems fill in.
// Imports a VozeRuv file (the label stock's tag import); false on failure,
// having shown its own messages.
using TVozeRuvImportHook = std::function<bool(const QString& fileName)>;
void SetVozeRuvImportHook(TVozeRuvImportHook hook);
// Sets the application's (and the main window's) icon from a resource name
// such as "ICONEXT".
using TEditionIconHook = std::function<void(const QString& iconResource)>;
void SetEditionIconHook(TEditionIconHook hook);
// The icon resource of the running brand (Vuvizerod or normal).
QString EditionIconResource(bool vuvizerod);
