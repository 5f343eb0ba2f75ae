#pragma once
// The settings store: one short-lived TRegIni per call. Root 0 (or
// HKEY_CURRENT_USER) is the current user's settings in the registry store
// under the program's base key; any other root (in practice
// HKEY_LOCAL_MACHINE) goes to the machine-wide INI file
// <shared data folder>/Settings/<product title> Software.ini, whose section
// names, value names and values are scrambled with the settings key.
// Scrambling is obfuscation, not protection: the keys are settings with
// built-in defaults.
//
// Folders (each ends with "/"; environment variables override them, which
// the tests and a second user use):
//   GetProgramDataFolder  the program's own data (brand file, lists shipped
//                         with it): $QV_DATA_DIR, else the executable's folder
//   GetDataFolder         the shared data folder: $QV_SHARED_DATA_DIR, else the
//                         "settings"/"DerOzevFolder" value when that folder
//                         exists, else <generic data location>/<company short name>
//   GetUserDataFolder     the per-product folder (error log, per-user data
//                         files): $QV_USER_DIR, else GetDataFolder + product
//                         title + " Software/"
#include "foundation/RegistryPlus.h"
#include "platform/ini/IniFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace plat {
class IniFile;
}

class TRegIni : public TRegIniFile {
public:
    TRegIni(uint32_t AAccess, uint32_t hKeyRoot, const QString& aKey = QString(), bool bForceRegMode = false);
    ~TRegIni() override;

    uint32_t Root() const { return FRoot; }
    bool RegMode() const { return bRegMode; }
    const plat::IniFile* IniFile() const { return FIni.get(); }
    // Path of the machine-wide INI file.
    static QString IniFileName();

    TRegDataType GetDataType(const QString& ValueName) override;
    bool ValueExists(const QString& Name) override;

    bool OpenKey(const QString& Key, bool CanCreate);
    QString FetchRegString(const QString& Ident, const QString& Default);
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
    bool WriteString(const QString& Section, const QString& Ident, const QString& Value);
    int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default);
    bool WriteInteger(const QString& Section, const QString& Ident, int32_t Value);
    bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    bool WriteBool(const QString& Section, const QString& Ident, bool Value);
    bool ReadStrings(const QString& Section, const QString& Ident, QStringList& Strings);
    bool WriteStrings(const QString& Section, const QString& Ident, const QStringList& Strings);
    bool DeleteStrings(const QString& Section, const QString& Ident);
    bool GetKeyNames(const QString& Section, QStringList& Strings);
    bool GetValueNames(const QString& Section, QStringList& Strings);
    bool ReadSection(const QString& Section, QStringList& Strings) { return GetValueNames(Section, Strings); }
    bool EraseSection(const QString& Section);
    bool DeleteKey(const QString& Section, const QString& Ident);
    bool Exists(const QString& Section, const QString& Ident);

    // Most items a list keeps.
    static constexpr int MaxListItems = 100;

private:
    QString RelativeKey(const QString& Section) const; // the base key cut off
    QString IniSection(const QString& Section) const;  // scrambled full key path
    bool StoreRegString(const QString& Ident, const QString& Value, const QString& keyForLog);
    bool FetchRegStrings(const QString& Ident, QStringList& Strings);
    bool IniUpdate(const std::function<void(plat::IniFile&)>& change, QString* error);

    uint32_t FRoot = 0;
    bool bRegMode = true;
    std::shared_ptr<const plat::IniFile> FIni; // the process's parsed copy (plat::IniFile::shared)
    QString FIniSection; // selected INI section (scrambled)
};

// The key a settings routine's key names below the product's base key, as
// the store resolves it: a leading "\" and the base key itself (any case)
// cut off, then empty parts dropped ("\\" and "/" both separate here, which
// may name more than the store does, never less). Keys compare in any case.
QString SettingsKeyBelowBase(const QString& key);

// Settings routines (root 0 = current user).
bool WriteRegString(uint32_t root, const QString& key, const QString& name, const QString& value);
bool WriteRegStringChecked(uint32_t root, const QString& key, const QString& name, const QString& value);
// The stored text or def; returns whether the value was found.
bool ReadRegString(uint32_t root, const QString& key, const QString& name, QString& value,
                   const QString& def = QString());
QString ReadRegString(uint32_t root, const QString& key, const QString& name, const QString& def = QString());
int32_t ReadRegInteger(uint32_t root, const QString& key, const QString& name, int32_t def);
bool WriteRegInteger(uint32_t root, const QString& key, const QString& name, int32_t value);
// Current user only; a stored text that is not an integer reads as def.
bool ReadRegBool(const QString& key, const QString& name, bool def);
bool WriteRegBool(const QString& key, const QString& name, bool value);
bool ReadRegStrings(uint32_t root, const QString& key, const QString& name, QStringList& list);
// Merges: stored items that `list` lacks are appended; at most 100 are kept.
bool WriteRegStrings(uint32_t root, const QString& key, const QString& name, const QStringList& list);
bool DeleteRegStrings(uint32_t root, const QString& key, const QString& name);
bool ReplaceRegStrings(uint32_t root, const QString& key, const QString& name, const QStringList& list);
bool GetRegKeyNames(uint32_t root, const QString& key, QStringList& list);
bool DeleteRegValue(uint32_t root, const QString& key, const QString& name);
bool EraseRegKey(uint32_t root, const QString& key);
bool DeleteRegKeyTree(uint32_t root, const QString& key);
// Machine-wide values with name and value scrambled with the status key.
bool WriteRegScrambled(const QString& key, const QString& name, const QString& value);
bool ReadRegScrambled(const QString& key, const QString& name, QString& value);
bool WriteStatusValue(const QString& name, const QString& value);
bool ReadStatusValue(const QString& name, QString& value);

// Machine-wide values written between its creation and its end go to the
// INI file in one save, under the lock both programs take (IniFile::Batch):
// a run of writes no longer rewrites the whole file once per value. Reads
// inside it see the values written. Commit() saves early and tells whether
// the save failed.
class TMachineSettingsBatch {
public:
    TMachineSettingsBatch();
    ~TMachineSettingsBatch();
    bool Commit();

private:
    std::unique_ptr<plat::IniFile::Batch> FBatch;
};

// What the machine-wide scrambled values read depend on: the INI file, the
// version of its content (IniFile::sharedGeneration) and both scramble
// keys. Values derived from them at one version still hold while it is
// equal; an unknown version (unreadable file) equals none.
struct TMachineSettingsVersion {
    QString Path;
    uint64_t Generation = 0;
    uint16_t SettingsKey = 0;
    uint16_t StatusKey = 0;
    bool Known() const { return Generation != 0; }
    bool operator==(const TMachineSettingsVersion& o) const
    {
        return Known() && Generation == o.Generation && SettingsKey == o.SettingsKey && StatusKey == o.StatusKey
               && Path == o.Path;
    }
};
TMachineSettingsVersion MachineSettingsVersion();

// String scrambling: two lower-case hex digits per character for Latin-1
// text (the form every stored value has); text with characters beyond it is
// scrambled as UTF-8 after a "~", and reads back whole.
QString ScrambleString(const QString& text, uint16_t key);
QString UnscrambleString(const QString& hex, uint16_t key);
// Obfuscation keys, from the current user's "settings\Obfuscation" values
// "SettingsKey" and "StatusKey" (dword), with built-in defaults.
uint16_t SettingsScrambleKey();
uint16_t StatusScrambleKey();
constexpr uint16_t DefaultSettingsScrambleKey = 0x7B3D;
constexpr uint16_t DefaultStatusScrambleKey = 0x4723;

// Folders.
QString StripUpdatesFolder(const QString& path);
QString GetProgramDataFolder();
QString GetDataFolder();
QString GetUserDataFolder();
bool ForceDataFolder(const QString& path, bool hidden);
QString GetBrowserFolder();
QString GetBrowserImageURL(const QString& name);
// Forgets the cached shared data folder (tests; after the environment changed).
void ResetDataFolderCache();
