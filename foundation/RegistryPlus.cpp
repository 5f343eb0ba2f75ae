/*
 * Gives registry-style access to keys and values kept in a RegistryHive. The root key selects the
 * hive and FullPath joins a key name to the open key, so an open key is no more than a remembered
 * path with its access rights. Typed reads and writes go through GetData and PutData, which need
 * an open key, and CheckResult keeps the latest code in FLastError. Failed opens return false,
 * while failed writes through PutData throw ERegistryException. TRegIniFile treats the keys below
 * its own key as sections and makes one current while it works on its values.
 */
#include "foundation/RegistryPlus.h"

#include "platform/rtl/Ansi.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <atomic>
#include <cstring>

using namespace plat;

// Several type numbers can end up as rdUnknown, so the result can't always be turned back into the
// stored type. Code that copies a value has to carry the raw number, as RenameValue does.
TRegDataType DataTypeFromRegType(uint32_t type)
{
    switch (type) {
    case REG_NONE: return rdNone;
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_BINARY: return rdBinary;
    case REG_DWORD: return rdInteger;
    case REG_DWORD_BIG_ENDIAN: return rdBigEndianInteger;
    case REG_LINK: return rdLink;
    case REG_MULTI_SZ: return rdMultiString;
    case REG_RESOURCE_LIST: return rdResourceList;
    case REG_FULL_RESOURCE_DESCRIPTOR: return rdFullResourceDescriptor;
    case REG_RESOURCE_REQUIREMENTS_LIST: return rdResourceRequirementsList;
    default: return rdUnknown;
    }
}

// Both rdInteger and rdLittleEndianInteger give REG_DWORD, which reads back as rdInteger. rdNone
// and rdUnknown both end in the default, REG_NONE.
uint32_t RegTypeFromDataType(TRegDataType type)
{
    switch (type) {
    case rdString: return REG_SZ;
    case rdExpandString: return REG_EXPAND_SZ;
    case rdBinary: return REG_BINARY;
    case rdInteger:
    case rdLittleEndianInteger: return REG_DWORD;
    case rdBigEndianInteger: return REG_DWORD_BIG_ENDIAN;
    case rdLink: return REG_LINK;
    case rdMultiString: return REG_MULTI_SZ;
    case rdResourceList: return REG_RESOURCE_LIST;
    case rdFullResourceDescriptor: return REG_FULL_RESOURCE_DESCRIPTOR;
    case rdResourceRequirementsList: return REG_RESOURCE_REQUIREMENTS_LIST;
    default: return REG_NONE;
    }
}

namespace {
std::atomic<bool> g_useRegDeleteKeyEx{true};
std::atomic<bool> g_useRegDeleteKeyExSet{false};

// Two upper-case digits per byte with commas between: the bytes 1 and 171 give "01,AB".
QString hexList(const QByteArray& data)
{
    QString out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QStringLiteral("%1").arg(uchar(data[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}
} // namespace

// Compares the version from the major number down: 6.0 gives true and 5.1 false. For 5.2 the
// service pack or the architecture decides, so 5.2 without a service pack passes only with
// architecture 9.
bool ComputeUseRegDeleteKeyEx(int major, int minor, int servicePackMajor, int nativeArchitecture)
{
    if (major > 5)
        return true;
    if (major == 5 && minor > 2)
        return true;
    if (major == 5 && minor == 2)
        return servicePackMajor >= 1 || nativeArchitecture == 9;
    return false;
}

void InitUseRegDeleteKeyEx(int major, int minor, int servicePackMajor, int nativeArchitecture)
{
    // Set once per process; later calls change nothing.
    bool expected = false;
    // The atomic exchange lets exactly one caller through, even when several threads start at
    // once.
    if (g_useRegDeleteKeyExSet.compare_exchange_strong(expected, true))
        g_useRegDeleteKeyEx = ComputeUseRegDeleteKeyEx(major, minor, servicePackMajor, nativeArchitecture);
}

// Answers true until InitUseRegDeleteKeyEx has stored a computed value.
bool UseRegDeleteKeyEx()
{
    return g_useRegDeleteKeyEx;
}

// ---------------------------------------------------------------- TRegistry

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(uint32_t AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

// The open key's path belongs to the old root, so a real change of root closes it. Setting the
// same root again leaves the key open.
void TRegistry::SetRootKey(uint32_t Value)
{
    if (Value == FRootKey)
        return;
    FCloseRootKey = false;
    FRootKey = Value;
    CloseKey();
}

// The result can be null; the callers turn that into ERROR_INVALID_HANDLE or do nothing.
RegistryHive* TRegistry::Hive() const
{
    return RegistryHive::forRoot(FRootKey);
}

// With "A" open, "B" gives "A\B", while "\B" starts from the root and gives "B". An empty name
// means the open key itself, or the root when no key is open.
QString TRegistry::FullPath(const QString& Key) const
{
    QString k = Key;
    if (k.startsWith(QLatin1Char('\\')))
        return k.mid(1);
    // An unset FCurrentKey means no key is open; a set but empty one means the root is open. The
    // second case returns the name alone so that no path begins with a backslash.
    if (FCurrentKey) {
        if (k.isEmpty())
            return *FCurrentKey;
        return FCurrentKey->isEmpty() ? k : *FCurrentKey + QLatin1Char('\\') + k;
    }
    return k;
}

// A success also overwrites FLastError, so the code describes only the latest checked operation.
bool TRegistry::CheckResult(int32_t code)
{
    FLastError = code;
    return code == ERROR_SUCCESS;
}

// Path must not refer to FCurrentKey or FCurrentPath, because CloseKey clears both before Path is
// read.
void TRegistry::ChangeKey(const QString& Path, uint32_t Access)
{
    CloseKey();
    FCurrentKey = Path;
    FCurrentPath = Path;
    FCurrentAccess = Access;
}

void TRegistry::CloseKey()
{
    // Writes reach the store at once, so a flush has nothing left to do.
    FCurrentKey.reset();
    FCurrentPath.clear();
    FCurrentAccess = 0;
}

// On failure the key that was open before stays open with its rights, since ChangeKey runs only
// after the check. Names resolve against that open key, so opening "A" and then "B" ends at "A\B".
bool TRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    RegistryHive* hive = Hive();
    if (!hive)
        return CheckResult(ERROR_INVALID_HANDLE);
    const QString path = FullPath(Key);
    int32_t rc;
    // An empty name refers to a key that should exist already, so it is looked up and not created
    // even with CanCreate.
    if (CanCreate && !Key.isEmpty())
        rc = hive->createKey(path);
    else
        rc = hive->keyExists(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    if (!CheckResult(rc))
        return false;
    ChangeKey(path, FAccess | KEY_WOW64_64KEY);
    return true;
}

// Narrows FAccess itself to reading and keeps only its view bits. The narrowed rights therefore
// also apply to keys this object opens later, and writes to them end in ERROR_ACCESS_DENIED.
bool TRegistry::OpenKeyReadOnly(const QString& Key)
{
    RegistryHive* hive = Hive();
    if (!hive)
        return CheckResult(ERROR_INVALID_HANDLE);
    const QString path = FullPath(Key);
    if (!CheckResult(hive->keyExists(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND))
        return false;
    // The first of the weaker rights that opens the key; all do here.
    FAccess = KEY_READ | (FAccess & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
    ChangeKey(path, FAccess);
    return true;
}

// Creates the key without opening it; the current key stays as it was. An empty name throws as
// well.
bool TRegistry::CreateKey(const QString& Key)
{
    RegistryHive* hive = Hive();
    const int32_t rc = hive ? hive->createKey(FullPath(Key)) : ERROR_INVALID_HANDLE;
    if (!CheckResult(rc) || Key.isEmpty())
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(Key));
    return true;
}

// Deletes depth first. For "A" with a sub-key "X", the inner call gets "X" while "A" is current,
// resolves it to "A\X" and removes it before "A" goes. An empty name stands for the open key.
bool TRegistry::DeleteKey(const QString& Key)
{
    RegistryHive* hive = Hive();
    if (!hive)
        return CheckResult(ERROR_INVALID_HANDLE);
    const QString path = FullPath(Key);
    if (hive->keyExists(path)) {
        // The key becomes the open key for a moment so that its sub-keys,
        // relative names, are deleted below it; failures there go unreported.
        const auto oldKey = FCurrentKey;
        const QString oldPath = FCurrentPath;
        const uint32_t oldAccess = FCurrentAccess;
        FCurrentKey = path;
        FCurrentAccess = FAccess;
        QStringList names;
        // The names are collected before the first deletion, so removing keys does not disturb the
        // loop.
        if (hive->subKeyNames(path, names) == ERROR_SUCCESS)
            for (qsizetype i = names.size() - 1; i >= 0; --i)
                DeleteKey(names[i]);
        // Put back before the final delete, so that the caller and each outer level of the
        // recursion again see their own current key.
        FCurrentKey = oldKey;
        FCurrentPath = oldPath;
        FCurrentAccess = oldAccess;
    }
    // One view only: the view bits (FAccess & 0x300) that the view-aware
    // delete would take select nothing here.
    return CheckResult(hive->deleteKey(path));
}

bool TRegistry::DeleteValue(const QString& Name)
{
    RegistryHive* hive = Hive();
    if (!hive || !FCurrentKey)
        return CheckResult(ERROR_INVALID_HANDLE);
    // Checks the rights with which the key was opened, not the present FAccess.
    if (!(FCurrentAccess & KEY_SET_VALUE))
        return CheckResult(ERROR_ACCESS_DENIED);
    return CheckResult(hive->deleteValue(*FCurrentKey, Name));
}

bool TRegistry::KeyExists(const QString& Key)
{
    RegistryHive* hive = Hive();
    return hive && hive->keyExists(FullPath(Key));
}

// Every typed read gets its bytes here. On failure Data and Type are left untouched, so callers
// must test the result before using them.
bool TRegistry::GetData(const QString& Name, QByteArray& Data, uint32_t& Type)
{
    RegistryHive* hive = Hive();
    if (!hive || !FCurrentKey)
        return CheckResult(ERROR_INVALID_HANDLE);
    RegValue v;
    if (!CheckResult(hive->queryValue(*FCurrentKey, Name, v)))
        return false;
    Data = v.data;
    Type = v.type;
    return true;
}

// All single-value writes pass through here. The code is recorded before the throw, so FLastError
// still tells the reason after the exception is caught.
void TRegistry::PutData(const QString& Name, const QByteArray& Data, uint32_t Type)
{
    RegistryHive* hive = Hive();
    int32_t rc = ERROR_INVALID_HANDLE;
    if (hive && FCurrentKey)
        rc = (FCurrentAccess & KEY_SET_VALUE) ? hive->setValue(*FCurrentKey, Name, RegValue{Type, Data})
                                               : ERROR_ACCESS_DENIED;
    if (!CheckResult(rc))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

// Converts the texts first and hands them to the hive in one call. All are stored as REG_SZ, and
// an error message names only the first value.
void TRegistry::PutStrings(const std::vector<std::pair<QString, QString>>& Values)
{
    RegistryHive* hive = Hive();
    int32_t rc = ERROR_INVALID_HANDLE;
    if (hive && FCurrentKey) {
        std::vector<std::pair<QString, RegValue>> values;
        values.reserve(Values.size());
        for (const auto& [name, text] : Values)
            values.emplace_back(name, RegValue{REG_SZ, RegStringData(text)});
        rc = (FCurrentAccess & KEY_SET_VALUE) ? hive->setValues(*FCurrentKey, values) : ERROR_ACCESS_DENIED;
    }
    if (!CheckResult(rc))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Values.empty() ? QString() : Values.front().first));
}

bool TRegistry::DeleteValues(const QStringList& Names)
{
    RegistryHive* hive = Hive();
    if (!hive || !FCurrentKey)
        return CheckResult(ERROR_INVALID_HANDLE);
    if (!(FCurrentAccess & KEY_SET_VALUE))
        return CheckResult(ERROR_ACCESS_DENIED);
    return CheckResult(hive->deleteValues(*FCurrentKey, Names));
}

bool TRegistry::ValueExists(const QString& Name)
{
    QByteArray d;
    uint32_t t;
    // GetData records its result, so the earlier code is saved and put back; asking whether a
    // value exists must not hide the last real error.
    const int32_t keep = FLastError;
    const bool ok = GetData(Name, d, t);
    FLastError = keep;
    return ok;
}

bool TRegistry::GetDataInfo(const QString& ValueName, TRegDataInfo& Value)
{
    QByteArray d;
    uint32_t t = REG_NONE;
    if (!GetData(ValueName, d, t)) {
        // Resets the output so that a caller reusing the structure does not see the details of an
        // earlier value.
        Value = TRegDataInfo();
        return false;
    }
    Value.RegData = DataTypeFromRegType(t);
    Value.DataSize = int32_t(d.size());
    return true;
}

// -1 marks a value that can't be read, which keeps it apart from an existing value of 0 bytes.
int32_t TRegistry::GetDataSize(const QString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

// rdUnknown covers both a value that can't be read and a type number without a case of its own;
// use ValueExists to tell them apart.
TRegDataType TRegistry::GetDataType(const QString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value)
{
    // Cleared before the checks, so a failure leaves default figures and none from an earlier key.
    Value = TRegKeyInfo();
    RegistryHive* hive = Hive();
    if (!hive || !FCurrentKey)
        return CheckResult(ERROR_INVALID_HANDLE);
    RegKeyStats s;
    if (!CheckResult(hive->keyStats(*FCurrentKey, s)))
        return false;
    Value.NumSubKeys = s.numSubKeys;
    Value.MaxSubKeyLen = s.maxSubKeyLen;
    Value.NumValues = s.numValues;
    Value.MaxValueLen = s.maxValueLen;
    Value.MaxDataLen = s.maxDataLen;
    Value.FileTime = s.lastWrite;
    return true;
}

bool TRegistry::HasSubKeys()
{
    TRegKeyInfo info;
    return GetKeyInfo(info) && info.NumSubKeys > 0;
}

// Without a hive or an open key the list comes back empty and FLastError keeps its earlier code.
// GetValueNames works the same way.
void TRegistry::GetKeyNames(QStringList& Strings)
{
    Strings.clear();
    RegistryHive* hive = Hive();
    if (hive && FCurrentKey)
        CheckResult(hive->subKeyNames(*FCurrentKey, Strings));
}

void TRegistry::GetValueNames(QStringList& Strings)
{
    Strings.clear();
    RegistryHive* hive = Hive();
    if (hive && FCurrentKey)
        CheckResult(hive->valueNames(*FCurrentKey, Strings));
}

QString TRegistry::ReadString(const QString& Name)
{
    QByteArray d;
    uint32_t t;
    // A missing value and one without data both give an empty string, and this test comes before
    // the type check. Only data of a non-string type throws.
    if (!GetData(Name, d, t) || d.isEmpty())
        return QString();
    if (t != REG_SZ && t != REG_EXPAND_SZ)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
    return RegDataToString(d);
}

void TRegistry::WriteString(const QString& Name, const QString& Value)
{
    PutData(Name, RegStringData(Value), REG_SZ);
}

void TRegistry::WriteExpandString(const QString& Name, const QString& Value)
{
    PutData(Name, RegStringData(Value), REG_EXPAND_SZ);
}

namespace {
[[noreturn]] void readError(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}
[[noreturn]] void getError(const QString& name)
{
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
}
} // namespace

int32_t TRegistry::ReadInteger(const QString& Name)
{
    QByteArray d;
    uint32_t t;
    // Two different errors: data longer than 4 bytes, like a missing value, is "Failed to get
    // data", while a shorter value or another type is "Invalid data type". An 8-byte binary value
    // takes the first path, a 2-byte one the second.
    if (!GetData(Name, d, t) || d.size() > 4)
        getError(Name);
    if (t != REG_DWORD || d.size() != 4)
        readError(Name);
    return qFromLittleEndian<qint32>(d.constData());
}

void TRegistry::WriteInteger(const QString& Name, int32_t Value)
{
    PutData(Name, RegDWordData(uint32_t(Value)), REG_DWORD);
}

bool TRegistry::ReadBool(const QString& Name)
{
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const QString& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

double TRegistry::ReadFloat(const QString& Name)
{
    QByteArray d;
    uint32_t t;
    if (!GetData(Name, d, t) || d.size() > 8)
        getError(Name);
    if (t != REG_BINARY || d.size() != 8)
        readError(Name);
    double v;
    // Copies the 8 bytes unchanged, as WriteFloat stored them, with no conversion of byte order.
    std::memcpy(&v, d.constData(), 8);
    return v;
}

void TRegistry::WriteFloat(const QString& Name, double Value)
{
    PutData(Name, QByteArray(reinterpret_cast<const char*>(&Value), 8), REG_BINARY);
}

double TRegistry::ReadCurrency(const QString& Name)
{
    QByteArray d;
    uint32_t t;
    if (!GetData(Name, d, t) || d.size() > 8)
        getError(Name);
    if (t != REG_BINARY || d.size() != 8)
        readError(Name);
    // The stored integer counts ten-thousandths: 123400 reads as 12.34.
    return double(qFromLittleEndian<qint64>(d.constData())) / 10000.0;
}

void TRegistry::WriteCurrency(const QString& Name, double Value)
{
    QByteArray d(8, '\0');
    // Rounds to the nearest ten-thousandth, so 12.34 is stored as 123400 and a product just below
    // a whole number is not cut down. Digits past the fourth decimal are lost.
    qToLittleEndian<qint64>(qint64(std::llround(Value * 10000.0)), d.data());
    PutData(Name, d, REG_BINARY);
}

// Dates and times share the 8-byte float format, so nothing in the store tells which of the three
// kinds was written.
TDateTime TRegistry::ReadDateTime(const QString& Name) { return ReadFloat(Name); }
void TRegistry::WriteDateTime(const QString& Name, TDateTime Value) { WriteFloat(Name, Value); }
TDateTime TRegistry::ReadDate(const QString& Name) { return ReadFloat(Name); }
void TRegistry::WriteDate(const QString& Name, TDateTime Value) { WriteFloat(Name, Value); }
TDateTime TRegistry::ReadTime(const QString& Name) { return ReadFloat(Name); }
void TRegistry::WriteTime(const QString& Name, TDateTime Value) { WriteFloat(Name, Value); }

// Returns the number of bytes copied. 0 stands for a missing value as well as for an empty one.
int32_t TRegistry::ReadBinaryData(const QString& Name, void* Buffer, int32_t BufSize)
{
    QByteArray d;
    uint32_t t;
    if (!GetData(Name, d, t))
        return 0;
    const TRegDataType dt = DataTypeFromRegType(t);
    // Data larger than the buffer throws and is not cut short. Types without a mapping are
    // accepted as raw bytes, and a null Buffer is allowed only when there is nothing to copy.
    if ((dt != rdBinary && dt != rdUnknown) || d.size() > BufSize || (d.size() > 0 && !Buffer))
        readError(Name);
    if (!d.isEmpty())
        std::memcpy(Buffer, d.constData(), size_t(d.size()));
    return int32_t(d.size());
}

void TRegistry::WriteBinaryData(const QString& Name, const void* Buffer, int32_t BufSize)
{
    // A negative size is taken as 0 and stores an empty value.
    PutData(Name, QByteArray(static_cast<const char*>(Buffer), std::max(BufSize, 0)), REG_BINARY);
}

QByteArray TRegistry::ReadAnsiString(const QString& Name)
{
    return ToAnsi(ReadString(Name));
}

// With PrefixType the integer 255 gives "dword:000000FF", without it "255". The plain form is
// signed, so FFFFFFFF reads as "-1". Types not handled here give an empty string, as does a value
// without data.
QString TRegistry::GetDataAsString(const QString& ValueName, bool PrefixType)
{
    QByteArray d;
    uint32_t t;
    if (!GetData(ValueName, d, t) || d.isEmpty())
        return QString();
    switch (DataTypeFromRegType(t)) {
    case rdString:
    case rdExpandString:
        return RegDataToString(d);
    case rdInteger: {
        if (d.size() < 4)
            return QString();
        const quint32 v = qFromLittleEndian<quint32>(d.constData());
        return PrefixType ? QStringLiteral("dword:") + QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper()
                          : QString::number(qint32(v));
    }
    case rdBinary:
    case rdUnknown:
        return PrefixType ? QStringLiteral("hex:") + hexList(d) : hexList(d);
    default:
        return QString();
    }
}

void TRegistry::RenameValue(const QString& OldName, const QString& NewName)
{
    QByteArray d;
    uint32_t t;
    // An existing target is never overwritten, which also makes renaming a value to its own name
    // harmless. Values without data are left alone.
    if (ValueExists(NewName) || !GetData(OldName, d, t) || d.isEmpty())
        return;
    // The new value is written before the old one is deleted; if the write throws, the old value
    // is still there. The raw type number goes along unchanged.
    PutData(NewName, d, t);
    DeleteValue(OldName);
}

// From and To are full paths below the root, not names relative to the open key. The hive is used
// without a null test, so the caller has to check it, as MoveKey does.
void TRegistry::CopyKeyTree(const QString& From, const QString& To)
{
    RegistryHive* hive = Hive();
    // Creating the target first means that a key without values or sub-keys is copied too.
    hive->createKey(To);
    QStringList names;
    hive->valueNames(From, names);
    // The unnamed default value first.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Only the empty name ranks before others; the stable sort keeps the rest in the order the
        // hive gave.
        return a.isEmpty() && !b.isEmpty();
    });
    for (const QString& n : names) {
        RegValue v;
        // A value that can't be queried is skipped, and the copy goes on with the next.
        if (hive->queryValue(From, n, v) == ERROR_SUCCESS)
            hive->setValue(To, n, v);
    }
    QStringList keys;
    hive->subKeyNames(From, keys);
    for (const QString& k : keys)
        CopyKeyTree(From + QLatin1Char('\\') + k, To + QLatin1Char('\\') + k);
}

// With Delete false this is a plain copy. A missing source or an existing target ends the call
// without a change, so two trees are never merged.
void TRegistry::MoveKey(const QString& OldName, const QString& NewName, bool Delete)
{
    if (!Hive() || !KeyExists(OldName) || KeyExists(NewName))
        return;
    CopyKeyTree(FullPath(OldName), FullPath(NewName));
    if (Delete)
        DeleteKey(OldName);
}

// This call and the three after it ignore their arguments and return false with
// ERROR_NOT_SUPPORTED in FLastError.
bool TRegistry::RegistryConnect(const QString&)
{
    return CheckResult(ERROR_NOT_SUPPORTED);
}

bool TRegistry::LoadKey(const QString&, const QString&)
{
    return CheckResult(ERROR_NOT_SUPPORTED);
}

bool TRegistry::UnLoadKey(const QString&)
{
    return CheckResult(ERROR_NOT_SUPPORTED);
}

bool TRegistry::ReplaceKey(const QString&, const QString&, const QString&)
{
    return CheckResult(ERROR_NOT_SUPPORTED);
}

bool TRegistry::SaveKey(const QString& Key, const QString& FileName)
{
    RegistryHive* hive = Hive();
    if (!hive)
        return CheckResult(ERROR_INVALID_HANDLE);
    QByteArray text;
    // The export is complete in memory before the file is opened, so a missing key does not touch
    // an existing file.
    if (!CheckResult(hive->exportKey(FullPath(Key), text)))
        return false;
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return CheckResult(ERROR_ACCESS_DENIED);
    f.write(text);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole. Earlier write errors show up here, as commit then returns
    // false.
    return CheckResult(f.commit() ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
}

bool TRegistry::RestoreKey(const QString& Key, const QString& FileName)
{
    RegistryHive* hive = Hive();
    if (!hive)
        return CheckResult(ERROR_INVALID_HANDLE);
    QFile f(FileName);
    // Whatever the reason the file can't be opened, the code recorded is ERROR_FILE_NOT_FOUND.
    if (!f.open(QIODevice::ReadOnly))
        return CheckResult(ERROR_FILE_NOT_FOUND);
    return CheckResult(hive->importKey(FullPath(Key), f.readAll()));
}

QString TRegistry::GetLastErrorMsg() const
{
    return FLastError == 0 ? QString() : RegErrorText(FLastError);
}

QString TRegistry::GetRootKeyName() const
{
    switch (FRootKey) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    // An unlisted root appears as "$" and eight upper-case hex digits, padded with zeros.
    default: return QStringLiteral("$%1").arg(FRootKey, 8, 16, QLatin1Char('0')).toUpper();
    }
}

// -------------------------------------------------------------- TRegIniFile

TRegIniFile::TRegIniFile(const QString& FileName, uint32_t AAccess) : TRegistry(AAccess), FFileName(FileName)
{
    // Section names without a leading backslash now resolve below this key, which is created when
    // it is missing.
    OpenKey(FileName, true);
}

// Opens no key, so until one is opened section names resolve from the root.
TRegIniFile::TRegIniFile(NoOpen, uint32_t AAccess) : TRegistry(AAccess) {}

// Makes the section the current key while f runs, so f can call the TRegistry methods with plain
// value names. Returns false without calling f when the section can't be reached; true says only
// that f ran, not that its operations succeeded.
template <class F> bool TRegIniFile::WithSection(const QString& Section, bool Create, F&& f)
{
    RegistryHive* hive = Hive();
    if (!hive)
        return CheckResult(ERROR_INVALID_HANDLE);
    const QString path = FullPath(Section);
    if (Create && !Section.isEmpty()) {
        if (!CheckResult(hive->createKey(path)))
            return false;
    } else if (!CheckResult(hive->keyExists(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)) {
        return false;
    }
    const auto oldKey = FCurrentKey;
    const QString oldPath = FCurrentPath;
    const uint32_t oldAccess = FCurrentAccess;
    FCurrentKey = path;
    FCurrentAccess = FAccess;
    // The destructor puts the old key back on every way out, including an exception thrown by f.
    struct Restore {
        TRegIniFile* self;
        std::optional<QString> key;
        QString path;
        uint32_t access;
        ~Restore()
        {
            self->FCurrentKey = key;
            self->FCurrentPath = path;
            self->FCurrentAccess = access;
        }
    } restore{this, oldKey, oldPath, oldAccess};
    f();
    return true;
}

QString TRegIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    QString result = Default;
    WithSection(Section, false, [&] {
        // TRegistry::ReadString gives an empty string for a missing value, so a non-empty default
        // needs the existence test first. With an empty default both cases look the same and the
        // extra lookup is saved.
        if (Default.isEmpty() || ValueExists(Ident))
            result = TRegistry::ReadString(Ident);
    });
    return result;
}

void TRegIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // Covers a section that could not be created. A failed write inside it throws from PutData
    // already.
    if (!WithSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); }))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Ident));
}

int32_t TRegIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default)
{
    int32_t result = Default;
    WithSection(Section, false, [&] {
        // Accepts text as well as a REG_DWORD, because WriteInteger of this class stores text. "
        // 42 " gives 42, while "abc", a missing value or another type leaves the default.
        switch (GetDataType(Ident)) {
        case rdString:
        case rdExpandString: {
            bool ok = false;
            const int v = TRegistry::ReadString(Ident).trimmed().toInt(&ok);
            if (ok)
                result = v;
            break;
        }
        case rdInteger:
            result = TRegistry::ReadInteger(Ident);
            break;
        default:
            break;
        }
    });
    return result;
}

// Stores decimal text, not a REG_DWORD, so the base class's ReadInteger rejects such a value while
// this class's version reads it.
void TRegIniFile::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TRegIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    // The default travels as 1 or 0, and any stored number other than 0 counts as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegIniFile::ReadSection(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    WithSection(Section, false, [&] { GetValueNames(Strings); });
}

// Lists the keys directly below the open key; deeper levels are not included.
void TRegIniFile::ReadSections(QStringList& Strings)
{
    GetKeyNames(Strings);
}

void TRegIniFile::ReadSectionValues(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    WithSection(Section, false, [&] {
        QStringList names;
        GetValueNames(names);
        for (const QString& n : names)
            Strings << n + QLatin1Char('=') + GetDataAsString(n, true);
    });
}

void TRegIniFile::EraseSection(const QString& Section)
{
    // Removes the section with everything below it. The class name is needed because this class's
    // own DeleteKey hides the inherited one.
    TRegistry::DeleteKey(Section);
}

// Removes a single value and leaves the section in place, unlike the inherited method of the same
// name. A missing section is not created.
void TRegIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    WithSection(Section, false, [&] { DeleteValue(Ident); });
}
