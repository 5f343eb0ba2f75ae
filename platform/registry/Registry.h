#pragma once
// Stand-in for the system registry: one text file per root (current user,
// local machine) in the registry folder, in the form of registry export
// files ("[key]" lines, then "name"="text", dword:XXXXXXXX, hex:.., hex(N):..).
//
// The folder is $QV_REGISTRY_DIR, else the generic config folder +
// "/QuibrelVextane/". Files are written atomically (temporary file and
// rename) under a lock file and re-read whenever another process replaced
// them, because the update tool and the main program share keys.
// Key paths are "\"-separated and compared without regard to case, like
// value names.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

// Root handles as the platform numbers them.
constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr uint32_t HKEY_USERS = 0x80000003u;

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr uint32_t REG_LINK = 6;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_RESOURCE_LIST = 8;
constexpr uint32_t REG_FULL_RESOURCE_DESCRIPTOR = 9;
constexpr uint32_t REG_RESOURCE_REQUIREMENTS_LIST = 10;
constexpr uint32_t REG_QWORD = 11;

// Result codes of the registry calls (0 = success).
constexpr int32_t ERROR_SUCCESS = 0;
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_ACCESS_DENIED = 5;
constexpr int32_t ERROR_INVALID_HANDLE = 6;
constexpr int32_t ERROR_WRITE_FAULT = 29;
constexpr int32_t ERROR_NOT_SUPPORTED = 50;
constexpr int32_t ERROR_INVALID_PARAMETER = 87;
constexpr int32_t ERROR_MORE_DATA = 234;
constexpr int32_t ERROR_KEY_DELETED = 1018;
constexpr int32_t ERROR_BADKEY = 1010;

// The system's text for a result code.
QString RegErrorText(int32_t code);

struct RegValue {
    uint32_t type = REG_NONE;
    QByteArray data; // the bytes as the platform stores them (strings UTF-16LE with a zero)
};

// Helpers for the byte forms of the usual types.
QByteArray RegStringData(const QString& text);             // UTF-16LE + zero character
QString RegDataToString(const QByteArray& data);           // cut at the first zero character
QByteArray RegMultiStringData(const QStringList& items);   // items, each with a zero, then a zero
QStringList RegDataToMultiString(const QByteArray& data);
QByteArray RegDWordData(uint32_t value);

struct RegKeyStats {
    int numSubKeys = 0;
    int maxSubKeyLen = 0;
    int numValues = 0;
    int maxValueLen = 0;
    int maxDataLen = 0;
    QDateTime lastWrite;
};

class RegistryHive {
public:
    // The file's identity (inode, size, time); a missing file has none.
    struct Stamp {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    // The hive of a root, or nullptr for a root that has no file here
    // (HKEY_CLASSES_ROOT and HKEY_USERS are not kept).
    static RegistryHive* forRoot(uint32_t root);
    // Folder of the hive files.
    static QString directory();
    // Forgets all hives so that the next call sees a changed folder (tests).
    static void resetAll();

    QString filePath() const { return m_path; }
    QString rootName() const { return m_rootName; }

    bool keyExists(const QString& path);
    int32_t createKey(const QString& path); // parents are created as needed
    int32_t deleteKey(const QString& path); // fails with ERROR_ACCESS_DENIED when it has sub-keys
    int32_t subKeyNames(const QString& path, QStringList& names);
    int32_t valueNames(const QString& path, QStringList& names);
    int32_t keyStats(const QString& path, RegKeyStats& stats);
    int32_t queryValue(const QString& path, const QString& name, RegValue& value);
    int32_t setValue(const QString& path, const QString& name, const RegValue& value);
    int32_t deleteValue(const QString& path, const QString& name);
    // Several values of one key in one rewrite of the file (lists).
    int32_t deleteValues(const QString& path, const QStringList& names); // missing names are skipped
    int32_t setValues(const QString& path, const std::vector<std::pair<QString, RegValue>>& values);

    // The text of a key and its sub-keys in the file format, paths relative
    // to the key; and the reverse, merged below a key.
    int32_t exportKey(const QString& path, QByteArray& text);
    int32_t importKey(const QString& path, const QByteArray& text);

    ~RegistryHive();

    // Text of a value in the file format (right of "="), and back.
    static QString valueText(const RegValue& value);
    static bool parseValueText(const QString& text, RegValue& value);

private:
    struct Key;
    RegistryHive(const QString& path, const QString& rootName);
    void refreshLocked();
    bool saveLocked(int32_t& error);
    Key* find(const QString& path);
    template <class F> int32_t modify(F&& change);
    // Skips the lock file and the rewrite when alreadyDone() holds.
    template <class Done, class F> int32_t modify(Done&& alreadyDone, F&& change);

    QString m_path;
    QByteArray m_encodedPath;
    QString m_rootName;
    std::unique_ptr<Key> m_root;
    Stamp m_stamp; // identity of the file last read or written
    bool m_hadErrors = false;
    std::recursive_mutex m_mutex;
};

} // namespace plat
