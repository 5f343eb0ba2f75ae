/*
 * Keeps registry-like trees of keys and typed values in memory, one per supported root, each
 * backed by a text file. Every public call that reads or changes a tree locks the hive's mutex and
 * compares the file's stamp with the one last seen, parsing the file again when they differ.
 * Readers then look the key up and copy results out. Writers go through modify, which takes a lock
 * file, refreshes again, runs a change callback and rewrites the whole file if something changed.
 * Parsing and writing share the same quoting and value text helpers, so a format change must be
 * made on both sides.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace plat {

// Codes without a text of their own fall to the default, so 1234 gives "System error 1234."
QString RegErrorText(int32_t code)
{
    switch (code) {
    case ERROR_SUCCESS: return QStringLiteral("The operation completed successfully.");
    case ERROR_FILE_NOT_FOUND: return QStringLiteral("The system cannot find the file specified.");
    case ERROR_ACCESS_DENIED: return QStringLiteral("Access is denied.");
    case ERROR_INVALID_HANDLE: return QStringLiteral("The handle is invalid.");
    case ERROR_WRITE_FAULT: return QStringLiteral("The system cannot write to the specified device.");
    case ERROR_NOT_SUPPORTED: return QStringLiteral("The request is not supported.");
    case ERROR_INVALID_PARAMETER: return QStringLiteral("The parameter is incorrect.");
    case ERROR_MORE_DATA: return QStringLiteral("More data is available.");
    case ERROR_KEY_DELETED: return QStringLiteral("Illegal operation attempted on a settings key that has been marked for deletion.");
    case ERROR_BADKEY: return QStringLiteral("The settings key is invalid.");
    default: return QStringLiteral("System error %1.").arg(code);
    }
}

// The size is in bytes: "ab" has 2 units, so 4 bytes are copied and the zero character makes 6. An
// empty text still yields the 2 zero bytes, which plainString needs to recognise it as a string.
QByteArray RegStringData(const QString& text)
{
    QByteArray out(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    out.append(2, '\0');
    return out;
}

// Works without a terminator too: reading stops at the first zero unit or at the end of the data.
// An odd last byte is dropped by the division, and empty data gives an empty text.
QString RegDataToString(const QByteArray& data)
{
    const qsizetype n = data.size() / 2;
    QString s;
    s.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The casts to uchar matter where char is signed: byte E9 would widen to a negative number
        // and set all the high bits. With them, E9 00 gives 0x00E9.
        const char16_t c = char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8));
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}

// "a" and "b" become 61 00 00 00 62 00 00 00 00 00, ten bytes. An empty list is just the closing 2
// zero bytes.
QByteArray RegMultiStringData(const QStringList& items)
{
    QByteArray out;
    for (const QString& s : items)
        out += RegStringData(s);
    out.append(2, '\0');
    return out;
}

// A zero unit closes the current item; a zero with nothing collected ends the list, so an empty
// item also ends it and whatever follows is not read.
QStringList RegDataToMultiString(const QByteArray& data)
{
    QStringList items;
    QString cur;
    const qsizetype n = data.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8));
        if (c == 0) {
            if (cur.isEmpty())
                break;
            items << cur;
            cur.clear();
        } else {
            cur += QChar(c);
        }
    }
    // Data that stops without its closing zeros still delivers the last item.
    if (!cur.isEmpty())
        items << cur;
    return items;
}

// The byte order is fixed whatever the host uses: 258 (0x102) is stored as 02 01 00 00, which
// valueText reads back the same way.
QByteArray RegDWordData(uint32_t value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// A node of the tree. Children and values keep the order in which they were added, which is also
// the order in the file. Names are matched without regard to case by a linear scan. The value with
// the empty name is the key's default one, written as "@".
struct RegistryHive::Key {
    QString name;
    // Held by pointer so that a Key* stays valid while siblings are added and the vector grows.
    std::vector<std::unique_ptr<Key>> children;
    std::vector<std::pair<QString, RegValue>> values;

    Key* child(const QString& n)
    {
        for (auto& c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
    // Returns the existing child when the name differs only in case, and the first spelling stays.
    // Parsing relies on this to merge repeated sections and shared parents.
    Key* addChild(const QString& n)
    {
        if (Key* c = child(n))
            return c;
        children.push_back(std::make_unique<Key>());
        children.back()->name = n;
        return children.back().get();
    }
    // The pointer leads into the values vector, so adding or erasing a value can invalidate it;
    // use it before the next change.
    RegValue* value(const QString& n)
    {
        for (auto& v : values)
            if (v.first.compare(n, Qt::CaseInsensitive) == 0)
                return &v.second;
        return nullptr;
    }
};

namespace {

// Leading, trailing and doubled backslashes leave no empty parts: "\A\\B\" gives A and B. An empty
// path gives no parts and so stands for the root key.
QStringList splitPath(const QString& path)
{
    QStringList parts;
    for (const QString& p : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p;
    return parts;
}

// Backslash and quote each get a backslash in front, so the text a"b is written as "a\"b". unquote
// undoes this by taking the character after a backslash as it is.
QString quote(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Reads a quoted text at pos; false when it is not well formed.
bool unquote(const QString& line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    // On success pos ends just past the closing quote, so the caller can go on with "=" or check
    // that nothing follows.
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == QLatin1Char('\\')) {
            // A backslash as the last character has nothing to escape, so the text counts as
            // unfinished.
            if (pos >= line.size())
                return false;
            out += line[pos++];
        } else if (c == QLatin1Char('"')) {
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// Two upper-case digits per byte, with commas between: bytes 0A FF give "0A,FF". Empty data gives
// an empty text, which parseHexBytes accepts.
QString hexBytes(const QByteArray& data)
{
    QString out;
    out.reserve(data.size() * 3);
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QStringLiteral("%1").arg(uchar(data[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Accepts one or two digits per part with blanks around them, so "A, ff" gives 0A FF. An empty
// part, as after a trailing comma, fails. On failure out may hold the bytes read so far, so
// callers must look at the result first.
bool parseHexBytes(const QString& text, QByteArray& out)
{
    out.clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    for (const QString& part : t.split(QLatin1Char(','))) {
        bool ok = false;
        const QString p = part.trimmed();
        const uint v = p.toUInt(&ok, 16);
        if (!ok || p.size() > 2 || v > 255)
            return false;
        out += char(v);
    }
    return true;
}

// A string that the "text" form keeps exactly: whole UTF-16 units, one
// zero at the end only, no control characters.
bool plainString(const QByteArray& data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    const qsizetype n = data.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8));
        if (i == n - 1)
            return c == 0;
        // Zero is below 0x20 too, so a string with a zero in the middle is refused here and
        // valueText writes it as hex(1) bytes, keeping what follows the zero.
        if (c < 0x20)
            return false;
    }
    return false;
}

// Compared on every access (another program may have written the file):
// the encoded name is kept and the stamp is plain numbers.
RegistryHive::Stamp fileStamp(const QByteArray& encodedPath)
{
    // A failing stat gives the default stamp, the same one a new hive starts with. A file replaced
    // by rename normally has another inode, which shows a change even when size and time agree.
    struct stat st;
    if (::stat(encodedPath.constData(), &st) != 0)
        return {};
    return {true, quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

// Guards the map of hives, not their contents; each hive has its own mutex for those.
std::mutex& hivesMutex()
{
    static std::mutex m;
    return m;
}

// Owns the hives. The pointers handed out by forRoot are valid until resetAll empties the map.
std::map<uint32_t, std::unique_ptr<RegistryHive>>& hives()
{
    static std::map<uint32_t, std::unique_ptr<RegistryHive>> h;
    return h;
}

} // namespace

// Picks the most readable form that fits the data. DWORD 255 becomes dword:000000FF, but a DWORD
// whose data is not 4 bytes long falls through to hex(4): with its raw bytes. The type number in
// the brackets is hexadecimal, so REG_QWORD (11) is written as hex(b):.
QString RegistryHive::valueText(const RegValue& v)
{
    if (v.type == REG_SZ && plainString(v.data))
        return quote(RegDataToString(v.data));
    if (v.type == REG_DWORD && v.data.size() == 4)
        return QStringLiteral("dword:")
               + QStringLiteral("%1").arg(qFromLittleEndian<quint32>(v.data.constData()), 8, 16, QLatin1Char('0')).toUpper();
    if (v.type == REG_BINARY)
        return QStringLiteral("hex:") + hexBytes(v.data);
    return QStringLiteral("hex(%1):").arg(v.type, 0, 16) + hexBytes(v.data);
}

// Chooses the form by its prefix and returns false for an unknown one. The value may be partly
// filled on failure: the hex forms set the type before the bytes are checked. Callers here parse
// into a local value and store it only on success.
bool RegistryHive::parseValueText(const QString& text, RegValue& v)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        QString s;
        // The closing quote must be the last character; text after it makes the whole value
        // invalid.
        if (!unquote(t, pos, s) || pos != t.size())
            return false;
        v.type = REG_SZ;
        v.data = RegStringData(s);
        return true;
    }
    if (t.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = t.mid(6).trimmed();
        const uint x = digits.toUInt(&ok, 16);
        // More than 8 digits is refused even when the number would fit, as with 0000000001.
        if (!ok || digits.isEmpty() || digits.size() > 8)
            return false;
        v.type = REG_DWORD;
        v.data = RegDWordData(x);
        return true;
    }
    if (t.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        v.type = REG_BINARY;
        return parseHexBytes(t.mid(4), v.data);
    }
    if (t.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        const qsizetype close = t.indexOf(QLatin1String("):"));
        if (close < 0)
            return false;
        bool ok = false;
        const uint type = t.mid(4, close - 4).toUInt(&ok, 16);
        if (!ok)
            return false;
        v.type = type;
        return parseHexBytes(t.mid(close + 2), v.data);
    }
    return false;
}

// The empty tree and the default stamp belong together: they describe a file that does not exist.
// The first refresh therefore reads an existing file and leaves the tree alone when there is none.
RegistryHive::RegistryHive(const QString& path, const QString& rootName)
    : m_path(path), m_encodedPath(QFile::encodeName(path)), m_rootName(rootName), m_root(std::make_unique<Key>())
{
}

// Defined here because destroying the tree needs the full definition of Key, which the header only
// declares.
RegistryHive::~RegistryHive() = default;

QString RegistryHive::directory()
{
    const QString env = qEnvironmentVariable("QV_REGISTRY_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QuibrelVextane");
}

// Creates the hive at the first request and returns the same one afterwards. The folder is asked
// for at that moment, so a later change of QV_REGISTRY_DIR is seen only after resetAll.
RegistryHive* RegistryHive::forRoot(uint32_t root)
{
    QString name;
    if (root == HKEY_CURRENT_USER)
        name = QStringLiteral("HKEY_CURRENT_USER");
    else if (root == HKEY_LOCAL_MACHINE)
        name = QStringLiteral("HKEY_LOCAL_MACHINE");
    else
        return nullptr;
    std::lock_guard<std::mutex> guard(hivesMutex());
    auto& h = hives()[root];
    // make_unique cannot reach the private constructor, hence the plain new.
    if (!h)
        h.reset(new RegistryHive(directory() + QLatin1Char('/') + name + QStringLiteral(".reg"), name));
    return h.get();
}

// Destroys the hives, so no pointer from forRoot may be in use or kept across this call.
void RegistryHive::resetAll()
{
    std::lock_guard<std::mutex> guard(hivesMutex());
    hives().clear();
}

// The caller must hold m_mutex. A new tree is built aside and then swapped in, so any Key*
// obtained before this call may be dangling after it.
void RegistryHive::refreshLocked()
{
    // Taken before the file is read: if the file is replaced meanwhile, the stored stamp is the
    // older one and the next call reads again.
    const Stamp stamp = fileStamp(m_encodedPath);
    if (stamp == m_stamp)
        return;
    auto root = std::make_unique<Key>();
    bool errors = false;
    QFile f(m_path);
    if (stamp.exists && f.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(f.readAll());
        Key* cur = nullptr;
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString t = line.trimmed();
            if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
                continue;
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
                cur = root.get();
                // Each section path starts at the root again, so "[A\B]" creates A if needed and
                // then B. "[]" means the root key itself, the form in which saveLocked writes root
                // values.
                for (const QString& part : splitPath(t.mid(1, t.size() - 2)))
                    cur = cur->addChild(part);
                continue;
            }
            // A value line before the first section has no key to go to; it is skipped and noted
            // as an error.
            if (!cur) {
                errors = true;
                continue;
            }
            QString name;
            qsizetype pos = 0;
            if (t.startsWith(QLatin1Char('@')))
                pos = 1;
            else if (!unquote(t, pos, name)) {
                errors = true;
                continue;
            }
            // For the line "Size" = dword:0000000A, unquote leaves pos at 6, this loop moves it to
            // the "=" at 7, and the value text starts at 8.
            while (pos < t.size() && t[pos].isSpace())
                ++pos;
            RegValue v;
            if (pos >= t.size() || t[pos] != QLatin1Char('=') || !parseValueText(t.mid(pos + 1), v)) {
                errors = true;
                continue;
            }
            // For a name that occurs twice in a section the last line wins, in the place of the
            // first.
            if (RegValue* old = cur->value(name))
                *old = v;
            else
                cur->values.emplace_back(name, v);
        }
    }
    m_root = std::move(root);
    m_stamp = stamp;
    // Remembered until the next save, which then sets the unreadable file aside before replacing
    // it.
    m_hadErrors = errors;
    if (errors)
        qWarning("Settings file %s has lines that could not be read", qPrintable(m_path));
}

// Does not refresh by itself: callers hold m_mutex and have called refreshLocked. An empty path
// finds the root key.
RegistryHive::Key* RegistryHive::find(const QString& path)
{
    Key* k = m_root.get();
    for (const QString& part : splitPath(path)) {
        k = k->child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

// Expects m_mutex and the lock file to be held, as modify arranges. Writes the whole tree, so
// comments in the old file and lines that could not be parsed are not carried over.
bool RegistryHive::saveLocked(int32_t& error)
{
    QString out = QStringLiteral("; Quibrel Vextane settings store: ") + m_rootName + QLatin1Char('\n');
    std::function<void(const QString&, const Key*)> emitKey = [&](const QString& path, const Key* k) {
        // A key without values still gets its section line, or it would vanish at the next read.
        // Only the root is left out when it has no values.
        if (!path.isEmpty() || !k->values.empty()) {
            out += QStringLiteral("\n[") + path + QStringLiteral("]\n");
            for (const auto& v : k->values)
                out += (v.first.isEmpty() ? QStringLiteral("@") : quote(v.first)) + QLatin1Char('=')
                       + valueText(v.second) + QLatin1Char('\n');
        }
        for (const auto& c : k->children)
            emitKey(path.isEmpty() ? c->name : path + QLatin1Char('\\') + c->name, c.get());
    };
    emitKey(QString(), m_root.get());
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_hadErrors && QFile::exists(m_path)) {
        // Keep what could not be read before the file is replaced.
        QFile::remove(m_path + QStringLiteral(".bad"));
        // QFile::copy does not overwrite, which is why an older .bad file is removed first.
        QFile::copy(m_path, m_path + QStringLiteral(".bad"));
        m_hadErrors = false;
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    // The user's own: it holds the scrambled API key and proxy password.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result need not be checked here: QSaveFile remembers a write error and commit then
    // fails, leaving the old file in place.
    f.write(out.toUtf8());
    if (!f.commit()) {
        error = ERROR_WRITE_FAULT;
        return false;
    }
    // Records the stamp of the file just written, so the next refresh does not parse the hive's
    // own output.
    m_stamp = fileStamp(m_encodedPath);
    return true;
}

// Both callbacks run with m_mutex held, but alreadyDone runs without the lock file and so must
// only read. The change callback sets its flag when it altered the tree and returns a result code;
// the file is written only for success with the flag set. Each callback must look up its keys
// itself, since the refresh between them may replace the tree.
template <class Done, class F> int32_t RegistryHive::modify(Done&& alreadyDone, F&& change)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // What the file holds already needs neither the lock file nor a rewrite,
    // each of which waits for the disk; the program repeats many of its
    // settings at every start. Seen this way the call simply comes before a
    // writer that replaces the file after the check.
    refreshLocked();
    if (alreadyDone())
        return ERROR_SUCCESS;
    // The folder must exist before the lock file can be created in it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Both times are in milliseconds: a lock older than 10 seconds counts as left behind, and the
    // call waits up to 5 seconds before it gives up with ERROR_ACCESS_DENIED.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return ERROR_ACCESS_DENIED;
    // Another process may have written between the first refresh and getting the lock. Without
    // this second read its changes would be overwritten by the older tree.
    refreshLocked();
    bool changed = false;
    const int32_t rc = change(changed);
    if (rc != ERROR_SUCCESS && changed)
        m_stamp = {}; // drop a half-applied change: re-read the file
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    int32_t err = ERROR_SUCCESS;
    if (!saveLocked(err)) {
        m_stamp = {}; // re-read the file as it is on disk
        return err;
    }
    return ERROR_SUCCESS;
}

// For changes without a shortcut: the check always says no, so the callback runs under the lock
// file and can report its own error.
template <class F> int32_t RegistryHive::modify(F&& change)
{
    return modify([] { return false; }, std::forward<F>(change));
}

bool RegistryHive::keyExists(const QString& path)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    refreshLocked();
    return find(path) != nullptr;
}

int32_t RegistryHive::createKey(const QString& path)
{
    // The root key always exists, so an empty path succeeds without touching the file.
    if (splitPath(path).isEmpty())
        return ERROR_SUCCESS;
    return modify([&] { return find(path) != nullptr; }, [&](bool& changed) {
        Key* k = m_root.get();
        for (const QString& part : splitPath(path)) {
            // Parts that exist are only walked through. If another process created the whole path
            // in the meantime, the flag stays false and nothing is rewritten.
            if (Key* c = k->child(part))
                k = c;
            else {
                k = k->addChild(part);
                changed = true;
            }
        }
        return ERROR_SUCCESS;
    });
}

int32_t RegistryHive::deleteKey(const QString& path)
{
    const QStringList parts = splitPath(path);
    // The root key itself cannot be deleted.
    if (parts.isEmpty())
        return ERROR_ACCESS_DENIED;
    return modify([&](bool& changed) {
        // For a path of one part the parent path is empty, and find returns the root.
        Key* parent = find(QStringList(parts.mid(0, parts.size() - 1)).join(QLatin1Char('\\')));
        Key* k = parent ? parent->child(parts.last()) : nullptr;
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        if (!k->children.empty())
            return ERROR_ACCESS_DENIED;
        auto& ch = parent->children;
        // Erasing destroys the key and its values, so k must not be used afterwards.
        ch.erase(std::remove_if(ch.begin(), ch.end(), [&](const auto& c) { return c.get() == k; }), ch.end());
        changed = true;
        return ERROR_SUCCESS;
    });
}

int32_t RegistryHive::subKeyNames(const QString& path, QStringList& names)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    refreshLocked();
    // Cleared before the lookup, so a missing key leaves an empty list and not the caller's old
    // names.
    names.clear();
    Key* k = find(path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    for (const auto& c : k->children)
        names << c->name;
    return ERROR_SUCCESS;
}

int32_t RegistryHive::valueNames(const QString& path, QStringList& names)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    refreshLocked();
    names.clear();
    Key* k = find(path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    for (const auto& v : k->values)
        names << v.first;
    return ERROR_SUCCESS;
}

// Name lengths count UTF-16 units without a terminator; data lengths are bytes, so the string "ab"
// counts 6. For a missing key stats is left as it was.
int32_t RegistryHive::keyStats(const QString& path, RegKeyStats& stats)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    refreshLocked();
    Key* k = find(path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    stats = RegKeyStats();
    stats.numSubKeys = int(k->children.size());
    stats.numValues = int(k->values.size());
    for (const auto& c : k->children)
        stats.maxSubKeyLen = std::max(stats.maxSubKeyLen, int(c->name.size()));
    for (const auto& v : k->values) {
        stats.maxValueLen = std::max(stats.maxValueLen, int(v.first.size()));
        stats.maxDataLen = std::max(stats.maxDataLen, int(v.second.data.size()));
    }
    // The format holds no time per key, so every key of a hive reports the modification time of
    // the file.
    stats.lastWrite = QFileInfo(m_path).lastModified();
    return ERROR_SUCCESS;
}

int32_t RegistryHive::queryValue(const QString& path, const QString& name, RegValue& value)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    refreshLocked();
    Key* k = find(path);
    // A missing key and a missing value give different codes here: ERROR_KEY_DELETED for the key,
    // ERROR_FILE_NOT_FOUND for the value. The output stays untouched in both cases.
    if (!k)
        return ERROR_KEY_DELETED;
    RegValue* v = k->value(name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    value = *v;
    return ERROR_SUCCESS;
}

namespace {

// The type counts as well as the bytes: the same 4 bytes as REG_BINARY and as REG_DWORD are
// different values. A null pointer, meaning no stored value, is never equal.
bool sameValue(const RegValue* stored, const RegValue& value)
{
    return stored && stored->type == value.type && stored->data == value.data;
}

} // namespace

// Does not create the key. For a missing key the shortcut says no, so that the change callback
// runs and returns ERROR_KEY_DELETED.
int32_t RegistryHive::setValue(const QString& path, const QString& name, const RegValue& value)
{
    auto stored = [&] {
        Key* k = find(path);
        return k && sameValue(k->value(name), value);
    };
    return modify(stored, [&](bool& changed) {
        Key* k = find(path);
        if (!k)
            return ERROR_KEY_DELETED;
        if (RegValue* v = k->value(name)) {
            // Checked again because the tree may have been re-read under the lock file since the
            // shortcut looked.
            if (v->type == value.type && v->data == value.data)
                return ERROR_SUCCESS;
            *v = value;
        } else {
            k->values.emplace_back(name, value);
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

// Stores all pairs with a single rewrite. An empty list succeeds at once if the key exists. When a
// name occurs twice the later pair wins.
int32_t RegistryHive::setValues(const QString& path, const std::vector<std::pair<QString, RegValue>>& values)
{
    auto stored = [&] {
        Key* k = find(path);
        return k && std::all_of(values.begin(), values.end(),
                                [&](const auto& nv) { return sameValue(k->value(nv.first), nv.second); });
    };
    return modify(stored, [&](bool& changed) {
        Key* k = find(path);
        if (!k)
            return ERROR_KEY_DELETED;
        for (const auto& [name, value] : values) {
            if (RegValue* v = k->value(name)) {
                // Goes on to the next pair, unlike the return in setValue, since the others may
                // still differ.
                if (v->type == value.type && v->data == value.data)
                    continue;
                *v = value;
            } else {
                k->values.emplace_back(name, value);
            }
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

int32_t RegistryHive::deleteValues(const QString& path, const QStringList& names)
{
    auto gone = [&] {
        Key* k = find(path);
        return k && std::none_of(k->values.begin(), k->values.end(),
                                 [&](const auto& v) { return names.contains(v.first, Qt::CaseInsensitive); });
    };
    return modify(gone, [&](bool& changed) {
        Key* k = find(path);
        if (!k)
            return ERROR_KEY_DELETED;
        auto& vals = k->values;
        // remove_if moves the kept values to the front in their order and returns where the rest
        // begins; if that is the end, no name matched and the file is left alone.
        const auto end = std::remove_if(vals.begin(), vals.end(), [&](const auto& v) {
            return names.contains(v.first, Qt::CaseInsensitive);
        });
        changed = end != vals.end();
        vals.erase(end, vals.end());
        return ERROR_SUCCESS;
    });
}

// Unlike deleteValues, a missing name is an error here, so there is no shortcut and the lock file
// is taken even then.
int32_t RegistryHive::deleteValue(const QString& path, const QString& name)
{
    return modify([&](bool& changed) {
        Key* k = find(path);
        if (!k)
            return ERROR_KEY_DELETED;
        auto& vals = k->values;
        const auto it = std::find_if(vals.begin(), vals.end(),
                                     [&](const auto& v) { return v.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == vals.end())
            return ERROR_FILE_NOT_FOUND;
        vals.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

// The key itself is written as "[]" and a sub-key B as "[B]", so the text can be imported below
// another key. Unlike in saveLocked the first section line is always written, because importKey
// refuses values that come before one.
int32_t RegistryHive::exportKey(const QString& path, QByteArray& text)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    refreshLocked();
    Key* k = find(path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    QString out;
    std::function<void(const QString&, const Key*)> emitKey = [&](const QString& rel, const Key* key) {
        out += QLatin1Char('[') + rel + QStringLiteral("]\n");
        for (const auto& v : key->values)
            out += (v.first.isEmpty() ? QStringLiteral("@") : quote(v.first)) + QLatin1Char('=')
                   + valueText(v.second) + QLatin1Char('\n');
        for (const auto& c : key->children)
            emitKey(rel.isEmpty() ? c->name : rel + QLatin1Char('\\') + c->name, c.get());
    };
    emitKey(QString(), k);
    text = out.toUtf8();
    return ERROR_SUCCESS;
}

// Merges into an existing key: values with the same name are replaced, others stay and nothing is
// removed. A line that cannot be read ends the import with ERROR_BADKEY before anything is saved,
// where refreshLocked would skip it.
int32_t RegistryHive::importKey(const QString& path, const QByteArray& text)
{
    return modify([&](bool& changed) {
        Key* base = find(path);
        if (!base)
            return ERROR_FILE_NOT_FOUND;
        Key* cur = nullptr;
        for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
                continue;
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
                // Sections start at the target key and not at the root, so "[B]" imported into A
                // gives A\B.
                cur = base;
                for (const QString& part : splitPath(t.mid(1, t.size() - 2)))
                    cur = cur->addChild(part);
                // Set for each section, even if its key was there, so an import with at least one
                // section rewrites the file. Value lines need no flag of their own, as they must
                // follow a section.
                changed = true;
                continue;
            }
            if (!cur)
                return ERROR_BADKEY;
            QString name;
            qsizetype pos = 0;
            if (t.startsWith(QLatin1Char('@')))
                pos = 1;
            else if (!unquote(t, pos, name))
                return ERROR_BADKEY;
            while (pos < t.size() && t[pos].isSpace())
                ++pos;
            RegValue v;
            if (pos >= t.size() || t[pos] != QLatin1Char('=') || !parseValueText(t.mid(pos + 1), v))
                return ERROR_BADKEY;
            if (RegValue* old = cur->value(name))
                *old = v;
            else
                cur->values.emplace_back(name, v);
        }
        return ERROR_SUCCESS;
    });
}

} // namespace plat
