#pragma once
// The program's own registry classes over the settings store of
// platform/registry: one open key at a time, typed reads and writes that
// raise ERegistryException, value texts in the export-file form ("dword:",
// "hex:"), read-only opening with weaker fallbacks, key copy and move, value
// rename. There is one view of the store here; the view bits of the access
// mask are kept and passed on but select nothing.
#include "platform/registry/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

class ERegistryException : public plat::Exception {
public:
    using plat::Exception::Exception;
};

enum TRegDataType {
    rdUnknown,
    rdNone,
    rdString,
    rdExpandString,
    rdBinary,
    rdInteger,
    rdLittleEndianInteger,
    rdBigEndianInteger,
    rdLink,
    rdMultiString,
    rdResourceList,
    rdFullResourceDescriptor,
    rdResourceRequirementsList,
    rdInt64,
    rdLittleEndianInt64,
};

// Platform value type <-> data type.
TRegDataType DataTypeFromRegType(uint32_t type);
uint32_t RegTypeFromDataType(TRegDataType type);

struct TRegKeyInfo {
    int32_t NumSubKeys = 0;
    int32_t MaxSubKeyLen = 0;
    int32_t NumValues = 0;
    int32_t MaxValueLen = 0;
    int32_t MaxDataLen = 0;
    QDateTime FileTime;
};

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int32_t DataSize = 0;
};

// Whether DeleteKey deletes through the view-aware call; set once at start-up
// from the system version (major, minor, service-pack major) and the
// machine's native processor architecture (9 = 64-bit x86).
bool ComputeUseRegDeleteKeyEx(int major, int minor, int servicePackMajor, int nativeArchitecture);
void InitUseRegDeleteKeyEx(int major, int minor, int servicePackMajor, int nativeArchitecture);
bool UseRegDeleteKeyEx();

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(uint32_t AAccess);
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    uint32_t RootKey() const { return FRootKey; }
    void SetRootKey(uint32_t Value);
    uint32_t Access() const { return FAccess; }
    void SetAccess(uint32_t Value) { FAccess = Value; }
    bool LazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool Value) { FLazyWrite = Value; }
    int32_t LastError() const { return FLastError; }
    bool HasCurrentKey() const { return FCurrentKey.has_value(); }
    QString CurrentPath() const { return FCurrentPath; }

    virtual TRegDataType GetDataType(const QString& ValueName);
    virtual bool KeyExists(const QString& Key);
    virtual bool ValueExists(const QString& Name);

    bool OpenKey(const QString& Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString& Key);
    bool CreateKey(const QString& Key); // raises "Failed to create key %s"
    void CloseKey();
    bool DeleteKey(const QString& Key);
    bool DeleteValue(const QString& Name);

    bool GetDataInfo(const QString& ValueName, TRegDataInfo& Value);
    int32_t GetDataSize(const QString& ValueName); // -1 when missing
    bool HasSubKeys();
    bool GetKeyInfo(TRegKeyInfo& Value);
    void GetKeyNames(QStringList& Strings);
    void GetValueNames(QStringList& Strings);

    QString ReadString(const QString& Name);
    void WriteString(const QString& Name, const QString& Value);
    void WriteExpandString(const QString& Name, const QString& Value);
    int32_t ReadInteger(const QString& Name);
    void WriteInteger(const QString& Name, int32_t Value);
    bool ReadBool(const QString& Name);
    void WriteBool(const QString& Name, bool Value);
    double ReadFloat(const QString& Name);
    void WriteFloat(const QString& Name, double Value);
    double ReadCurrency(const QString& Name); // stored as a 64-bit integer of ten-thousandths
    void WriteCurrency(const QString& Name, double Value);
    plat::TDateTime ReadDateTime(const QString& Name);
    void WriteDateTime(const QString& Name, plat::TDateTime Value);
    plat::TDateTime ReadDate(const QString& Name);
    void WriteDate(const QString& Name, plat::TDateTime Value);
    plat::TDateTime ReadTime(const QString& Name);
    void WriteTime(const QString& Name, plat::TDateTime Value);
    int32_t ReadBinaryData(const QString& Name, void* Buffer, int32_t BufSize);
    void WriteBinaryData(const QString& Name, const void* Buffer, int32_t BufSize);
    QByteArray ReadAnsiString(const QString& Name);
    // The value as text: strings as they are, integers in decimal (or
    // "dword:" + 8 hex digits), binary and unknown types as "01,02,FF" (or
    // with "hex:" before), anything else empty.
    QString GetDataAsString(const QString& ValueName, bool PrefixType = false);

    void RenameValue(const QString& OldName, const QString& NewName);
    void MoveKey(const QString& OldName, const QString& NewName, bool Delete);

    // Remote roots and hive files. Saving and restoring a key use the text
    // form of the store; connecting, loading and replacing hives are not
    // available here and fail with ERROR_NOT_SUPPORTED.
    bool RegistryConnect(const QString& UNCName);
    bool LoadKey(const QString& Key, const QString& FileName);
    bool UnLoadKey(const QString& Key);
    bool RestoreKey(const QString& Key, const QString& FileName);
    bool ReplaceKey(const QString& Key, const QString& FileName, const QString& BackUpFileName);
    bool SaveKey(const QString& Key, const QString& FileName);

    QString GetLastErrorMsg() const;
    QString GetRootKeyName() const;

protected:
    // Full path from the root of Key by the path rules ("\" first = from the root).
    QString FullPath(const QString& Key) const;
    plat::RegistryHive* Hive() const;
    bool CheckResult(int32_t code);
    void PutData(const QString& Name, const QByteArray& Data, uint32_t Type);
    // Several string values of the open key at once; raises like WriteString.
    void PutStrings(const std::vector<std::pair<QString, QString>>& Values);
    bool DeleteValues(const QStringList& Names);
    bool GetData(const QString& Name, QByteArray& Data, uint32_t& Type);
    void ChangeKey(const QString& Path, uint32_t Access);
    void CopyKeyTree(const QString& From, const QString& To);

    std::optional<QString> FCurrentKey; // full path of the open key
    uint32_t FCurrentAccess = 0;
    QString FCurrentPath;
    uint32_t FRootKey = plat::HKEY_CURRENT_USER;
    bool FCloseRootKey = false;
    bool FLazyWrite = true;
    uint32_t FAccess = KEY_ALL_ACCESS;
    int32_t FLastError = 0;
};

class TRegIniFile : public TRegistry {
public:
    explicit TRegIniFile(const QString& FileName, uint32_t AAccess = KEY_ALL_ACCESS);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default);
    void WriteInteger(const QString& Section, const QString& Ident, int32_t Value);
    bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    void ReadSection(const QString& Section, QStringList& Strings);
    void ReadSections(QStringList& Strings);
    void ReadSectionValues(const QString& Section, QStringList& Strings);
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

protected:
    struct NoOpen {};
    TRegIniFile(NoOpen, uint32_t AAccess); // for subclasses that open keys per call
    // Runs f with Section opened as a temporary key; the open key is restored.
    template <class F> bool WithSection(const QString& Section, bool Create, F&& f);

    QString FFileName;
};
