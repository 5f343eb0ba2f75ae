/*
 * Keeps settings behind one interface in two stores: the registry for the current user, and an INI
 * file with scrambled names and values for other roots unless registry mode is forced. The root
 * given to a TRegIni picks the store once, in its constructor, and the methods then branch on
 * bRegMode. The free read and write routines build a short-lived TRegIni for the root they are
 * given. The scramble keys come from the user's registry, so registry mode has to work without the
 * INI file. The last part finds the data folders and picture URLs, trying environment and settings
 * before fallbacks.
 */
#include "foundation/regutils.h"
#include "foundation/BrowserImages.h"

#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/SettingsHost.h"
#include "foundation/ProductInfo.h"
#include "platform/ini/IniFile.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <mutex>
#include <optional>
#include <cerrno>
#include <cstring>

using plat::HKEY_CURRENT_USER;
using plat::HKEY_LOCAL_MACHINE;

namespace {

QString baseKey()
{
    return ProductInfo().BaseRegKey;
}

// Only a forward slash counts as an ending, and an empty path becomes "/", so callers test for
// empty before they call this.
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString envFolder(const char* name)
{
    // An unset or empty variable gives an empty string, which callers take as "not set". Without
    // that test withSlash would turn the empty value into "/", the root folder.
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString() : withSlash(QDir::cleanPath(v));
}

// Folder used when no setting names one: below the generic data location,
// named after the company ("C:\" + company on the original platform).
QString fallbackDataFolder()
{
    QString company = ProductInfo().CompanyShortName;
    // With an empty company name the path would end at the generic data location itself, so a
    // missing name and the placeholder text both get a fixed folder name.
    if (company.isEmpty() || company == QLatin1String("No Data"))
        company = QStringLiteral("Orlenby");
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
                     + company);
}

QString exceptionText(const std::exception& e)
{
    // The cast recovers the message of the platform exception as a QString; other exceptions only
    // offer what(), which is read in the local 8-bit encoding.
    if (auto* pe = dynamic_cast<const plat::Exception*>(&e))
        return pe->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// ------------------------------------------------------------------ scrambling

namespace {
// Marks a text scrambled as UTF-8: the form that holds characters beyond
// Latin-1. The plain form is hex digits only, so no stored value starts so.
constexpr char16_t kWideScramble = u'~';

// Keeps the low 8 bits of each character. Latin-1 text survives unchanged, but U+0141 becomes
// 0x41, the same byte as "A", so two names that differ only in the high byte end up under one
// stored name.
QByteArray lowBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes += char(c.unicode() & 0xFF);
    return bytes;
}

// Section and value names keep the form they were always stored under (the
// low byte of each character), so that every key is found where it is.
QString scrambledName(const QString& name, uint16_t key)
{
    return QString::fromLatin1(ScrambleBytes(lowBytes(name), key).toHex());
}
} // namespace

// Chooses the form by content: if one character lies above 0xFF the whole text goes through UTF-8
// and gets the "~" mark, otherwise it is stored as plain hex. UnscrambleString needs that mark to
// know how to turn the bytes back into text.
QString ScrambleString(const QString& text, uint16_t key)
{
    // Latin-1 text keeps the form every stored value has (one byte each).
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (!latin1)
        return QChar(kWideScramble) + QString::fromLatin1(ScrambleBytes(text.toUtf8(), key).toHex());
    return QString::fromLatin1(ScrambleBytes(lowBytes(text), key).toHex());
}

// Reverses ScrambleString and needs the same key. Damaged input raises no error: blanks are
// skipped, a character that is no hex digit counts as 0, and a last digit without a partner is
// dropped. For example "4 G5" yields the single byte 0x40 before unscrambling.
QString UnscrambleString(const QString& hex, uint16_t key)
{
    const bool wide = hex.startsWith(QChar(kWideScramble));
    QByteArray bytes;
    // Holds the first digit of a pair until the second arrives; -1 means none is waiting.
    int high = -1;
    for (QChar c : wide ? hex.mid(1) : hex) {
        if (c.isSpace())
            continue;
        int v = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (v < 0)
            v = 0;
        if (high < 0)
            high = v;
        else {
            bytes += char((high << 4) | v);
            high = -1;
        }
    }
    const QByteArray plain = UnscrambleBytes(bytes, key);
    if (wide)
        return QString::fromUtf8(plain);
    QString out;
    out.reserve(plain.size());
    // The step through uchar matters where char is signed: byte 0xE9 would otherwise widen to
    // 0xFFE9 instead of U+00E9.
    for (char b : plain)
        out += QChar(char16_t(uchar(b)));
    return out;
}

// Root 0 means the current user and therefore registry mode, which uses no scrambling. That ends
// the recursion, because the INI branch of the TRegIni constructor calls this function. The value
// is cut to 16 bits, so a stored 65537 acts as 1.
uint16_t SettingsScrambleKey()
{
    return uint16_t(ReadRegInteger(0, QStringLiteral("settings\\Obfuscation"), QStringLiteral("SettingsKey"),
                                   DefaultSettingsScrambleKey));
}

// A second key, used by WriteRegScrambled and ReadRegScrambled on top of what the INI store does
// with the settings key. It is read from the current user's registry as well.
uint16_t StatusScrambleKey()
{
    return uint16_t(ReadRegInteger(0, QStringLiteral("settings\\Obfuscation"), QStringLiteral("StatusKey"),
                                   DefaultStatusScrambleKey));
}

// ------------------------------------------------------------------ TRegIni

TRegIni::TRegIni(uint32_t AAccess, uint32_t hKeyRoot, const QString& /*aKey*/, bool bForceRegMode)
    : TRegIniFile(NoOpen{}, AAccess == 0 ? KEY_READ : AAccess)
{
    // Root 0 stands for the current user. The mode is fixed here for the life of the object: the
    // current user's root or bForceRegMode selects the registry, and FIni is then not set up. In
    // INI mode the registry base class is still pointed at the current user rather than at the
    // root that was asked for.
    FRoot = hKeyRoot == 0 ? HKEY_CURRENT_USER : hKeyRoot;
    bRegMode = bForceRegMode || FRoot == HKEY_CURRENT_USER;
    SetRootKey(bRegMode ? FRoot : HKEY_CURRENT_USER);
    if (bRegMode)
        return;

    // Machine-wide: the INI file of the shared data folder.
    QString folder = envFolder("QV_SHARED_DATA_DIR");
    // Without the environment override the folder is looked up in the user's key first and in the
    // machine's key second. Plain TRegistry objects are used here, since a TRegIni for the machine
    // root would enter this same constructor again.
    if (folder.isEmpty()) {
        const QString keyPath = QStringLiteral("\\") + baseKey() + QStringLiteral("\\settings");
        try {
            TRegistry user(KEY_READ);
            QString found;
            bool fromMachine = false;
            if (user.OpenKey(keyPath, false) && user.ValueExists(QStringLiteral("DerOzevFolder")))
                found = user.GetDataAsString(QStringLiteral("DerOzevFolder"));
            user.CloseKey();
            if (found.isEmpty()) {
                TRegistry machine(KEY_READ);
                machine.SetRootKey(HKEY_LOCAL_MACHINE);
                if (machine.OpenKey(keyPath, false) && machine.ValueExists(QStringLiteral("DerOzevFolder")))
                    found = machine.GetDataAsString(QStringLiteral("DerOzevFolder"));
                fromMachine = !found.isEmpty();
            }
            const bool none = found.isEmpty();
            const QString cut = none ? fallbackDataFolder() : StripUpdatesFolder(found);
            // The user's key is written only when it would change: the value came from the machine
            // key, none was found, or an "Updates" part was cut off. A user value
            // "/data/x/Updates/7" gives cut "/data/x", which differs and is stored; the next run
            // finds "/data/x" and writes nothing.
            if (fromMachine || none || cut != found) {
                TRegistry writer(KEY_ALL_ACCESS);
                if (!writer.OpenKey(keyPath, true))
                    throw plat::Exception(QStringLiteral("Create RegIni - Unable to open main USER settings Key ") + keyPath);
                writer.WriteString(QStringLiteral("DerOzevFolder"), cut);
            }
            folder = withSlash(cut);
        } catch (const std::exception& e) {
            LogError(904, QStringLiteral("Exception reading WebUpdate folder Key"));
            LogError(905, exceptionText(e));
            // The folder is assigned only after the write-back, so a key that cannot be opened for
            // writing also ends here and the fallback is used.
            if (folder.isEmpty())
                folder = fallbackDataFolder();
        }
    }
    // Once per folder: a settings object is made for every value read, and
    // the saves make the folder again when it went in between.
    thread_local QString made;
    if (made != folder) {
        QDir().mkpath(folder + QStringLiteral("Settings"));
        made = folder;
    }
    FIni = plat::IniFile::shared(folder + QStringLiteral("Settings/") + ProductInfo().ProductTitle
                                 + QStringLiteral(" Software.ini"));
    // From here on the INI file records its own folder in scrambled form. Reading the key builds
    // another TRegIni, but for the current user, so it returns before it reaches this point.
    const uint16_t k = SettingsScrambleKey();
    const QString sec = scrambledName(baseKey() + QStringLiteral("\\settings"), k);
    const QString name = scrambledName(QStringLiteral("DerOzevFolder"), k);
    const QString value = ScrambleString(folder, k);
    // Both sides are compared in scrambled form, and the file is changed only on a difference.
    // Otherwise each machine-wide settings object would rewrite the file just by being made. With
    // nullptr for the error text, a failure here goes unreported.
    if (FIni->readString(sec, name) != value)
        IniUpdate([&](plat::IniFile& ini) { ini.writeString(sec, name, value); }, nullptr);
}

TRegIni::~TRegIni() = default;

// Builds a machine-root object only to run the constructor's folder search, so the path agrees
// with the one the reads and writes use. Calling it can therefore create the folder and update the
// stored folder values.
QString TRegIni::IniFileName()
{
    TRegIni ini(KEY_READ, HKEY_LOCAL_MACHINE);
    return ini.FIni ? ini.FIni->path() : QString();
}

// The single way this class changes the INI file. FIni is empty while the callback runs, so the
// callback must work on its argument and must not call methods that use FIni; callers work out
// section and key beforehand. FIni is fetched again even after a failure, so the object stays
// usable for reads.
bool TRegIni::IniUpdate(const std::function<void(plat::IniFile&)>& change, QString* error)
{
    const QString path = FIni->path();
    FIni.reset(); // not held while it changes, or it would be copied first
    const bool ok = plat::IniFile::sharedUpdate(path, change, error);
    FIni = plat::IniFile::shared(path);
    return ok;
}

namespace {
// Accepts a key with or without leading backslashes and base key. The character after the base
// must be a backslash or the end: with base "Software\Demo", "\software\demo\settings" gives
// "settings" and the base alone gives an empty string, while "Software\Demo2\x" stays whole. A key
// that is already relative passes through, so callers may apply it twice.
QString cutBaseKey(const QString& Section)
{
    QString s = Section;
    while (s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);
    const QString base = baseKey();
    if (s.startsWith(base, Qt::CaseInsensitive)
        && (s.size() == base.size() || s[base.size()] == QLatin1Char('\\')))
        s = s.mid(base.size() + 1);
    return s;
}
} // namespace

QString TRegIni::RelativeKey(const QString& Section) const { return cutBaseKey(Section); }

// Gives one spelling for keys that mean the same place: "settings//a\" becomes "settings\a". Case
// is left as it is.
QString SettingsKeyBelowBase(const QString& key)
{
    QString s = cutBaseKey(key);
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// The section name is the full key path, scrambled. Putting baseKey() back in front gives it one
// fixed spelling; scrambling works on the exact bytes, so another case in the base would otherwise
// name another section.
QString TRegIni::IniSection(const QString& Section) const
{
    const QString rel = RelativeKey(Section);
    return scrambledName(rel.isEmpty() ? baseKey() : baseKey() + QLatin1Char('\\') + rel, SettingsScrambleKey());
}

// The INI store holds text only, so there each value is reported as a string, even one that does
// not exist.
TRegDataType TRegIni::GetDataType(const QString& ValueName)
{
    return bRegMode ? TRegIniFile::GetDataType(ValueName) : rdString;
}

// In INI mode this looks in FIniSection, so OpenKey or ReadString must have chosen the section
// first.
bool TRegIni::ValueExists(const QString& Name)
{
    if (bRegMode)
        return TRegIniFile::ValueExists(Name);
    return FIni->valueExists(FIniSection, scrambledName(Name, SettingsScrambleKey()));
}

// In INI mode opening only remembers the section and succeeds whether or not the section exists;
// CanCreate plays no part. In registry mode a key that is already open is kept, compared without
// regard to case.
bool TRegIni::OpenKey(const QString& Key, bool CanCreate)
{
    if (!bRegMode) {
        FIniSection = IniSection(Key);
        return true;
    }
    if (HasCurrentKey() && FullPath(QStringLiteral("\\") + Key.mid(Key.startsWith(QLatin1Char('\\')) ? 1 : 0))
                               .compare(CurrentPath(), Qt::CaseInsensitive) == 0)
        return true;
    return TRegistry::OpenKey(Key, CanCreate);
}

// Works on the key or section that is already open. In INI mode the result is still scrambled, and
// callers such as FetchRegStrings have to unscramble it; a Default that comes back is not
// scrambled. Empty INI text counts as missing, and a failed registry read is logged and gives
// Default.
QString TRegIni::FetchRegString(const QString& Ident, const QString& Default)
{
    if (!bRegMode) {
        const QString v = FIni->readString(FIniSection, scrambledName(Ident, SettingsScrambleKey()));
        return v.isEmpty() ? Default : v;
    }
    try {
        if (ValueExists(Ident))
            return GetDataAsString(Ident, false);
    } catch (const std::exception& e) {
        LogError(904, QStringLiteral("Except Value: ") + Ident);
        LogError(905, exceptionText(e));
    }
    return Default;
}

// An empty INI entry reads as Default, so there an empty text cannot be told from a missing one.
// INI mode also leaves FIniSection on this section, while registry mode opens the key without
// creating it and closes it again.
QString TRegIni::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    const QString rel = RelativeKey(Section);
    if (!bRegMode) {
        FIniSection = IniSection(rel);
        const QString v = FIni->readString(FIniSection, scrambledName(Ident, SettingsScrambleKey()));
        return v.isEmpty() ? Default : UnscrambleString(v, SettingsScrambleKey());
    }
    QString result = Default;
    if (TRegistry::OpenKey(QStringLiteral("\\") + baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel), false)) {
        result = FetchRegString(Ident, Default);
        CloseKey();
    }
    return result;
}

// Turns an exception of the registry write into a log entry and a false result, so that
// WriteString still reaches its CloseKey. The log names the key only if one was passed.
bool TRegIni::StoreRegString(const QString& Ident, const QString& Value, const QString& keyForLog)
{
    try {
        TRegistry::WriteString(Ident, Value);
        return true;
    } catch (const std::exception& e) {
        LogError(902, keyForLog.isEmpty()
                          ? QStringLiteral("Except Write Value: ") + Ident + QStringLiteral(", Data: ") + Value
                          : QStringLiteral("Except Write Key: ") + keyForLog + QStringLiteral(", Value: ") + Ident
                                + QStringLiteral(", Data: ") + Value);
        Q_UNUSED(e);
        return false;
    }
}

// The INI branch refuses an empty Ident and works out section and key before IniUpdate lets go of
// FIni. The registry branch drops any open key first, then opens the absolute path and creates it
// if needed.
bool TRegIni::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    const QString rel = RelativeKey(Section);
    if (!bRegMode) {
        if (Ident.isEmpty())
            return false;
        const uint16_t k = SettingsScrambleKey();
        const QString sec = IniSection(rel);
        QString error;
        if (!IniUpdate([&](plat::IniFile& ini) { ini.writeString(sec, scrambledName(Ident, k), ScrambleString(Value, k)); },
                       &error)) {
            LogError(902, QStringLiteral("Except Write Key: ") + Section + QStringLiteral(", Value: ") + Ident
                              + QStringLiteral(", Data: ") + Value);
            return false;
        }
        return true;
    }
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    CloseKey();
    if (!TRegistry::OpenKey(QStringLiteral("\\") + key, true)) {
        LogError(901, QStringLiteral("Failed Write Key: ") + key + QStringLiteral(", Value: ") + Ident
                          + QStringLiteral(", Data: ") + Value);
        return false;
    }
    const bool ok = StoreRegString(Ident, Value, key);
    CloseKey();
    return ok;
}

int32_t TRegIni::ReadInteger(const QString& Section, const QString& Ident, int32_t Default)
{
    // The default travels as text and is parsed back, so a missing value and one that is no number
    // both give Default.
    return plat::StrToIntDef(ReadString(Section, Ident, QString::number(Default)), Default);
}

bool TRegIni::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    if (Ident.isEmpty())
        return false;
    return WriteString(Section, Ident, QString::number(Value));
}

bool TRegIni::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TRegIni::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    if (Ident.isEmpty())
        return false;
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A list is stored as Ident + "Count" plus numbered values from 0. With "RecentCount" 3 and only
// "Recent0" and "Recent2" present, two strings are added. The result tells that the count was
// above zero, not that strings were found. Strings is appended to, not cleared, and the right key
// must already be open.
bool TRegIni::FetchRegStrings(const QString& Ident, QStringList& Strings)
{
    // FetchRegString hands back raw text, which is scrambled only in the INI store. An empty
    // result is passed on as it is.
    auto fetch = [&](const QString& name) {
        const QString v = FetchRegString(name, QString());
        return bRegMode || v.isEmpty() ? v : UnscrambleString(v, SettingsScrambleKey());
    };
    int count = plat::StrToIntDef(fetch(Ident + QStringLiteral("Count")), 0);
    // A count from the store is trusted no further than lists are ever written.
    count = std::clamp(count, 0, MaxListItems);
    for (int i = 0; i < count; ++i) {
        const QString name = Ident + QString::number(i);
        if (ValueExists(name))
            Strings << fetch(name);
    }
    return count > 0;
}

// Clears the list first, so it is empty after a failure to open the key. False also stands for a
// list whose count is missing or zero.
bool TRegIni::ReadStrings(const QString& Section, const QString& Ident, QStringList& Strings)
{
    Strings.clear();
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    try {
        if (!OpenKey(QStringLiteral("\\") + key, true))
            return false;
        const bool ok = FetchRegStrings(Ident, Strings);
        if (bRegMode)
            CloseKey();
        return ok;
    } catch (const std::exception& e) {
        LogError(914, QStringLiteral("ReadStrings exception Key: ") + key + QStringLiteral(", Value: ") + Ident);
        LogError(915, exceptionText(e));
        return false;
    }
}

bool TRegIni::WriteStrings(const QString& Section, const QString& Ident, const QStringList& Strings)
{
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    try {
        // A list may go to a key that does not exist yet.
        if (!OpenKey(QStringLiteral("\\") + key, true))
            throw plat::Exception(QStringLiteral("WriteStrings - No open Key: ") + key);
        // Stored strings are merged in, not overwritten: writing [b, c] over a stored [a, b] gives
        // [b, c, a] with a count of 3. Callers who want only the new list use ReplaceRegStrings.
        // Duplicates within the new list itself are kept.
        QStringList stored;
        FetchRegStrings(Ident, stored);
        QStringList all = Strings;
        for (const QString& s : stored)
            if (!all.contains(s))
                all << s;
        // The new strings stand first, so when the limit is passed the older stored ones drop off
        // before them.
        const int n = std::min<int>(int(all.size()), MaxListItems);
        if (bRegMode) {
            // Values and count are gathered first and handed over in one call, with the count
            // last.
            std::vector<std::pair<QString, QString>> values;
            for (int i = 0; i < n; ++i)
                values.emplace_back(Ident + QString::number(i), all[i]);
            values.emplace_back(Ident + QStringLiteral("Count"), QString::number(n));
            PutStrings(values);
            CloseKey();
        } else {
            const uint16_t k = SettingsScrambleKey();
            const QString sec = FIniSection;
            // IniUpdate reports failure through its result. Raising the text as an exception sends
            // both stores through the one catch block that logs and returns false.
            QString error;
            if (!IniUpdate(
                    [&](plat::IniFile& ini) {
                        for (int i = 0; i < n; ++i)
                            ini.writeString(sec, scrambledName(Ident + QString::number(i), k), ScrambleString(all[i], k));
                        ini.writeString(sec, scrambledName(Ident + QStringLiteral("Count"), k),
                                        ScrambleString(QString::number(n), k));
                    },
                    &error))
                throw plat::Exception(error);
        }
        return true;
    } catch (const std::exception& e) {
        // The exception has skipped the normal CloseKey, so the key is released here.
        CloseKey();
        LogError(924, QStringLiteral("WriteStrings exception Key: ") + key + QStringLiteral(", Value: ") + Ident);
        LogError(925, exceptionText(e));
        return false;
    }
}

// The count is read first, because it tells which numbered values to remove: a count of 3 removes
// Ident0, Ident1 and Ident2. The key is not created, so in registry mode a missing key returns
// false.
bool TRegIni::DeleteStrings(const QString& Section, const QString& Ident)
{
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    try {
        if (!OpenKey(QStringLiteral("\\") + key, false))
            return false;
        // Uses the same limit as FetchRegStrings, so an overlarge or negative stored count cannot
        // drive the loops below.
        auto fetchCount = [&] {
            const QString v = FetchRegString(Ident + QStringLiteral("Count"), QString());
            return std::clamp(plat::StrToIntDef(bRegMode || v.isEmpty() ? v : UnscrambleString(v, SettingsScrambleKey()), 0),
                              0, MaxListItems);
        };
        const int count = fetchCount();
        if (bRegMode) {
            QStringList names;
            for (int i = 0; i < count; ++i)
                names << Ident + QString::number(i);
            DeleteValues(names);
            CloseKey();
        } else {
            const uint16_t k = SettingsScrambleKey();
            const QString sec = FIniSection;
            QString error;
            if (!IniUpdate(
                    [&](plat::IniFile& ini) {
                        for (int i = 0; i < count; ++i)
                            ini.deleteValue(sec, scrambledName(Ident + QString::number(i), k));
                    },
                    &error))
                throw plat::Exception(error);
        }
        return true;
    } catch (const std::exception& e) {
        CloseKey();
        LogError(924, QStringLiteral("WriteStrings exception Key: ") + key + QStringLiteral(", Value: ") + Ident);
        LogError(925, exceptionText(e));
        return false;
    }
}

// Subkeys are listed in registry mode only; INI mode gives an empty list and false. False
// otherwise covers a missing key, a key without subkeys and a logged exception alike.
bool TRegIni::GetKeyNames(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    if (!bRegMode)
        return false;
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    try {
        if (TRegistry::OpenKey(QStringLiteral("\\") + key, false)) {
            TRegistry::GetKeyNames(Strings);
            CloseKey();
        }
    } catch (const std::exception& e) {
        LogError(914, QStringLiteral("GetKeyNames exception Key: ") + key);
        LogError(915, exceptionText(e));
    }
    return !Strings.isEmpty();
}

bool TRegIni::GetValueNames(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    if (!bRegMode) {
        // Stored names carry no "~" mark, because scrambledName uses the low-byte form, so they
        // come back as Latin-1 text.
        const uint16_t k = SettingsScrambleKey();
        for (const QString& n : FIni->names(IniSection(rel)))
            Strings << UnscrambleString(n, k);
        return !Strings.isEmpty();
    }
    try {
        if (TRegistry::OpenKey(QStringLiteral("\\") + key, false)) {
            TRegistry::GetValueNames(Strings);
            CloseKey();
        }
    } catch (const std::exception& e) {
        LogError(914, QStringLiteral("GetKeyValues exception Key: ") + key);
        LogError(915, exceptionText(e));
    }
    return !Strings.isEmpty();
}

// The INI branch returns whether the section was there, which the callback carries out through
// "existed"; a failed save is logged and returns false too. In registry mode the open key is
// closed before the deletion.
bool TRegIni::EraseSection(const QString& Section)
{
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    try {
        if (!bRegMode) {
            const QString sec = IniSection(rel);
            QString error;
            bool existed = false;
            if (!IniUpdate([&](plat::IniFile& ini) { existed = ini.eraseSection(sec); }, &error))
                throw plat::Exception(error);
            return existed;
        }
        CloseKey();
        return TRegistry::DeleteKey(QStringLiteral("\\") + key);
    } catch (const std::exception& e) {
        LogError(924, QStringLiteral("EraseSection exception Key: ") + key);
        LogError(925, exceptionText(e));
        return false;
    }
}

// Removes a single value, not a key. False can mean that the value or its key was not there, or
// that an exception was logged.
bool TRegIni::DeleteKey(const QString& Section, const QString& Ident)
{
    const QString rel = RelativeKey(Section);
    const QString key = baseKey() + (rel.isEmpty() ? QString() : QLatin1Char('\\') + rel);
    try {
        if (!bRegMode) {
            const QString sec = IniSection(rel);
            const QString name = scrambledName(Ident, SettingsScrambleKey());
            QString error;
            bool existed = false;
            if (!IniUpdate([&](plat::IniFile& ini) { existed = ini.deleteValue(sec, name); }, &error))
                throw plat::Exception(error);
            return existed;
        }
        CloseKey();
        if (!TRegistry::OpenKey(QStringLiteral("\\") + key, false))
            return false;
        const bool ok = DeleteValue(Ident);
        CloseKey();
        return ok;
    } catch (const std::exception& e) {
        LogError(934, QStringLiteral("DeleteKey exception Key: ") + key);
        LogError(935, exceptionText(e));
        return false;
    }
}

bool TRegIni::Exists(const QString& Section, const QString& Ident)
{
    if (!bRegMode)
        return FIni->valueExists(IniSection(Section), scrambledName(Ident, SettingsScrambleKey()));
    // The registry side reads with the escape character as default and takes its return as
    // "missing". A value that consists of exactly that one character would therefore count as
    // absent.
    const QString esc(QChar(27));
    return ReadString(Section, Ident, esc) != esc;
}

TMachineSettingsBatch::TMachineSettingsBatch()
    : FBatch(std::make_unique<plat::IniFile::Batch>(TRegIni::IniFileName()))
{
}

TMachineSettingsBatch::~TMachineSettingsBatch() = default;

// Failure is both logged and returned, so a caller that ignores the result still leaves a trace in
// the log.
bool TMachineSettingsBatch::Commit()
{
    QString error;
    if (FBatch->commit(&error))
        return true;
    LogError(902, QStringLiteral("Except Write Settings: ") + error);
    return false;
}

// Gathers what the machine settings depend on: both scramble keys, the file's path and its
// generation. Comparing two results shows a changed key or a moved file as well as changed
// content. Without a path the generation keeps its initial value.
TMachineSettingsVersion MachineSettingsVersion()
{
    TMachineSettingsVersion v;
    v.SettingsKey = SettingsScrambleKey();
    v.StatusKey = StatusScrambleKey();
    v.Path = TRegIni::IniFileName();
    if (!v.Path.isEmpty())
        v.Generation = plat::IniFile::sharedGeneration(v.Path);
    return v;
}

// ------------------------------------------------------------------ routines

bool WriteRegString(uint32_t root, const QString& key, const QString& name, const QString& value)
{
    TRegIni ini(KEY_ALL_ACCESS, root);
    return ini.WriteString(key, name, value);
}

bool WriteRegStringChecked(uint32_t root, const QString& key, const QString& name, const QString& value)
{
    if (!WriteRegString(root, key, name, value))
        return false;
    // Reads the value back through a new object. The default is "X" + value, which can never equal
    // the value, so a missing entry cannot pass for a successful write.
    return ReadRegString(root, key, name, QStringLiteral("X") + value) == value;
}

bool ReadRegString(uint32_t root, const QString& key, const QString& name, QString& value, const QString& def)
{
    TRegIni ini(KEY_READ, root);
    // The escape character serves as a marker for "not found", as in TRegIni::Exists. The caller's
    // value is set in both cases, to the stored text or to def; since TRegIni reads an empty INI
    // entry as missing, that gives def and false.
    const QString esc(QChar(27));
    const QString v = ini.ReadString(key, name, esc);
    const bool found = v != esc;
    value = found ? v : def;
    return found;
}

QString ReadRegString(uint32_t root, const QString& key, const QString& name, const QString& def)
{
    QString v;
    ReadRegString(root, key, name, v, def);
    return v;
}

int32_t ReadRegInteger(uint32_t root, const QString& key, const QString& name, int32_t def)
{
    QString text = ReadRegString(root, key, name, QString::number(def));
    // One comma is taken out before parsing, so a stored "1,234" reads as 1234 instead of falling
    // back to def.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text.remove(comma, 1);
    return plat::StrToIntDef(text, def);
}

bool WriteRegInteger(uint32_t root, const QString& key, const QString& name, int32_t value)
{
    TRegIni ini(KEY_ALL_ACCESS, root);
    return ini.WriteInteger(key, name, value);
}

bool ReadRegBool(const QString& key, const QString& name, bool def)
{
    const QString text = ReadRegString(0, key, name, def ? QStringLiteral("1") : QStringLiteral("0"));
    int32_t v;
    if (!plat::TryStrToInt(text, v))
        return def; // a stored text that is not a number reads as the default
    return v != 0;
}

bool WriteRegBool(const QString& key, const QString& name, bool value)
{
    return WriteRegString(0, key, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ReadRegStrings(uint32_t root, const QString& key, const QString& name, QStringList& list)
{
    TRegIni ini(KEY_READ, root);
    return ini.ReadStrings(key, name, list);
}

bool WriteRegStrings(uint32_t root, const QString& key, const QString& name, const QStringList& list)
{
    TRegIni ini(KEY_ALL_ACCESS, root);
    return ini.WriteStrings(key, name, list);
}

bool DeleteRegStrings(uint32_t root, const QString& key, const QString& name)
{
    TRegIni ini(KEY_ALL_ACCESS, root);
    return ini.DeleteStrings(key, name);
}

// Deleting comes first because WriteRegStrings merges. With [a, b] stored and [c] given the result
// is [c]; without the deletion it would be [c, a, b]. For the same reason a failed deletion stops
// before the write.
bool ReplaceRegStrings(uint32_t root, const QString& key, const QString& name, const QStringList& list)
{
    // Nothing stored yet is nothing to delete.
    QStringList old;
    if (ReadRegStrings(root, key, name, old) && !DeleteRegStrings(root, key, name))
        return false;
    return WriteRegStrings(root, key, name, list);
}

bool GetRegKeyNames(uint32_t root, const QString& key, QStringList& list)
{
    TRegIni ini(KEY_READ, root);
    return ini.GetKeyNames(key, list);
}

bool DeleteRegValue(uint32_t root, const QString& key, const QString& name)
{
    TRegIni ini(KEY_ALL_ACCESS, root);
    return ini.DeleteKey(key, name);
}

bool EraseRegKey(uint32_t root, const QString& key)
{
    TRegIni ini(KEY_READ, root);
    return ini.EraseSection(key);
}

// Works from the deepest keys upwards, so the subkeys it can list are gone before their parent is
// erased. Results for subkeys are ignored; only the erasing of the named key decides the return
// value.
bool DeleteRegKeyTree(uint32_t root, const QString& key)
{
    QStringList subKeys;
    GetRegKeyNames(root, key, subKeys);
    for (const QString& s : subKeys)
        DeleteRegKeyTree(root, key + QLatin1Char('\\') + s);
    return EraseRegKey(root, key);
}

// Name and value are scrambled with the status key and then go to the machine root, where the INI
// store scrambles both again with the settings key. Reading has to undo the two layers in reverse
// order. The write counts as done only after it has been read back.
bool WriteRegScrambled(const QString& key, const QString& name, const QString& value)
{
    const uint16_t k = StatusScrambleKey();
    return WriteRegStringChecked(HKEY_LOCAL_MACHINE, key, scrambledName(name, k), ScrambleString(value, k));
}

// The inner TRegIni removes the settings layer and this function the status layer. The name must
// be scrambled exactly as in WriteRegScrambled, or the lookup misses.
bool ReadRegScrambled(const QString& key, const QString& name, QString& value)
{
    const uint16_t k = StatusScrambleKey();
    const bool found = ReadRegString(HKEY_LOCAL_MACHINE, key, scrambledName(name, k), value);
    if (!value.isEmpty())
        value = UnscrambleString(value, k);
    return found;
}

bool WriteStatusValue(const QString& name, const QString& value)
{
    return WriteRegScrambled(QStringLiteral("Status"), name, value);
}

bool ReadStatusValue(const QString& name, QString& value)
{
    return ReadRegScrambled(QStringLiteral("Status"), name, value);
}

// ------------------------------------------------------------------ folders

QString StripUpdatesFolder(const QString& path)
{
    // Cuts at whichever separator form comes first: "C:\x\Updates\7" gives "C:\x", and a path
    // without such a part comes back unchanged. The test on b keeps a missing "/Updates" (-1) from
    // counting as the earlier one.
    qsizetype a = path.indexOf(QLatin1String("\\Updates"));
    const qsizetype b = path.indexOf(QLatin1String("/Updates"));
    if (a < 0 || (b >= 0 && b < a))
        a = b;
    return a < 0 ? path : path.left(a);
}

QString GetProgramDataFolder()
{
    const QString env = envFolder("QV_DATA_DIR");
    if (!env.isEmpty())
        return env;
    // applicationDirPath needs an application object, so before one exists the current directory
    // is used.
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

namespace {
std::mutex g_folderMutex;
std::optional<QString> g_dataFolder;
} // namespace

// The next GetDataFolder call searches again; a change of the environment or the stored folder has
// no effect on it until then.
void ResetDataFolderCache()
{
    std::lock_guard<std::mutex> g(g_folderMutex);
    g_dataFolder.reset();
}

// Tries the environment, the user's setting, the machine's setting and the fallback, in that
// order. A stored folder counts only if it exists on disk, while the environment's choice is taken
// as given and created when needed. The result ends in a slash, so callers can append names
// directly.
QString GetDataFolder()
{
    {
        // The lock covers the look at the cache but not the search, which reads settings and
        // touches the disk.
        std::lock_guard<std::mutex> g(g_folderMutex);
        if (g_dataFolder)
            return *g_dataFolder;
    }
    QString folder = envFolder("QV_SHARED_DATA_DIR");
    if (folder.isEmpty()) {
        const QString user = StripUpdatesFolder(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("DerOzevFolder")));
        if (!user.isEmpty() && QFileInfo(user).isDir())
            folder = user;
    }
    if (folder.isEmpty()) {
        const QString machine = StripUpdatesFolder(
            ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("settings"), QStringLiteral("DerOzevFolder")));
        if (!machine.isEmpty() && QFileInfo(machine).isDir())
            folder = machine;
    }
    if (folder.isEmpty())
        folder = fallbackDataFolder();
    folder = withSlash(QDir::cleanPath(folder));
    QDir().mkpath(folder);
    // Several threads may have searched at the same time. The first to get here sets the cache and
    // the others return its value, so they agree on one folder. The copy for the caller is made
    // while the lock is still held.
    std::lock_guard<std::mutex> g(g_folderMutex);
    if (!g_dataFolder)
        g_dataFolder = folder;
    return *g_dataFolder;
}

QString GetUserDataFolder()
{
    QString folder = envFolder("QV_USER_DIR");
    // The environment variable names the complete user folder; the product's subfolder is added
    // only below the shared data folder.
    if (folder.isEmpty())
        folder = GetDataFolder() + ProductInfo().ProductTitle + QStringLiteral(" Software/");
    QDir().mkpath(folder);
    return folder;
}

bool ForceDataFolder(const QString& path, bool /*hidden: no such attribute here*/)
{
    // A folder that is already there counts as success. Otherwise the settings host is told of the
    // failure and the caller gets false.
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return true;
    SettingsHost().DataFolderNotCreated({QStringLiteral("Unable to create global data folder \r\n\"") + path
                                             + QStringLiteral("\"\r\n") + QString::fromLocal8Bit(strerror(errno)),
                                         QStringLiteral("IMPORTANT"), QString()});
    return false;
}

QString GetBrowserFolder()
{
    const QString dir = ReadRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserDir"));
    // The stored folder is used only if it holds Templates.xml; otherwise the product's template
    // folder below the user data folder is returned, without a check that it exists.
    if (!dir.isEmpty() && QFileInfo::exists(withSlash(dir) + QStringLiteral("Templates.xml")))
        return withSlash(dir);
    QString templates = ProductInfo().UserTemplatesFolder;
    templates.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return GetUserDataFolder() + withSlash(templates);
}

namespace {

// A name from the catalogue stays inside the picture folders.
bool browserImageNameSafe(const QString& name)
{
    // A forward slash is allowed, so "sub/a.jpg" passes. Two dots in a row are refused anywhere,
    // which rules out "a..b.jpg" along with "../a.jpg".
    return !name.isEmpty() && !QDir::isAbsolutePath(name) && !name.contains(QLatin1String(".."))
        && !name.contains(QLatin1Char('\\'));
}

QString browserImageBase() { return GetDataFolder() + QStringLiteral("Browser/"); }

// Looks in Product before Category, so a name present in both gives the Product picture. The
// caller supplies isFile, which receives a path relative to base, such as "Product/a.jpg". A
// refused or unknown name gives the Unknown.jpg address, whose existence is not checked.
QString browserImageURL(const QString& base, const QString& name, const std::function<bool(const QString&)>& isFile)
{
    const bool safe = browserImageNameSafe(name);
    if (safe && isFile(QStringLiteral("Product/") + name))
        return QStringLiteral("file:") + base + QStringLiteral("Product/") + name;
    if (safe && isFile(QStringLiteral("Category/") + name))
        return QStringLiteral("file:") + base + QStringLiteral("Category/") + name;
    return QStringLiteral("file:") + base + QStringLiteral("Category/Unknown.jpg");
}

// Lists one level only, hidden files included; a folder that does not exist gives an empty set.
QSet<QString> filesOf(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

QString GetBrowserImageURL(const QString& name)
{
    const QString base = browserImageBase();
    return browserImageURL(base, name, [&](const QString& rel) { return QFileInfo(base + rel).isFile(); });
}

// Reads both folders once, so many lookups need no disk access for plain names. Files added or
// removed later go unnoticed until a new object is made. FBase must be declared before the two
// sets, because members are initialised in declaration order and the sets are built from it.
TBrowserImageFolders::TBrowserImageFolders()
    : FBase(browserImageBase()), FProduct(filesOf(FBase + QStringLiteral("Product"))),
      FCategory(filesOf(FBase + QStringLiteral("Category")))
{
}

QString TBrowserImageFolders::URL(const QString& name) const
{
    return browserImageURL(FBase, name, [&](const QString& rel) {
        // "Product/a.jpg" is split at the first slash into folder and "a.jpg", which is looked up
        // in FProduct. For "Product/sub/a.jpg" the rest still holds a slash; the sets know no
        // subfolders, so that case asks the disk.
        const qsizetype slash = rel.indexOf(QLatin1Char('/'));
        const QString file = rel.mid(slash + 1);
        if (file.contains(QLatin1Char('/')))
            return QFileInfo(FBase + rel).isFile();
        return (rel.startsWith(QLatin1String("Product/")) ? FProduct : FCategory).contains(file);
    });
}
