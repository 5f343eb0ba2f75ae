#include "platform/ini/IniFile.h"

#include "platform/rtl/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

namespace plat {

namespace {

QString unquoteValue(const QString& v)
{
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path)
{
    load();
}

bool IniFile::load()
{
    m_lines.clear();
    m_sectionIndex.clear();
    m_pairIndex.clear();
    m_modified = false;
    ++m_changes;
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    setContent(f.readAll());
    return true;
}

void IniFile::setContent(const QByteArray& bytes)
{
    m_lines.clear();
    m_modified = false;
    ++m_changes;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(data);
    m_ansi = decoder.hasError();
    if (m_ansi)
        text = FromAnsi(data);
    m_eol = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? QStringLiteral("\r\n")
                                                                                       : QStringLiteral("\n");
    QStringList raw = text.split(QLatin1Char('\n'));
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (QString l : raw) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        Line line;
        line.text = l;
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1Char('[')) ) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            line.kind = Line::Section;
            line.key = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            line.kind = Line::Pair;
            line.key = t.left(eq).trimmed();
            line.value = unquoteValue(t.mid(eq + 1).trimmed());
        }
        m_lines.push_back(line);
    }
    reindex();
}

QString IniFile::pairKey(int sectionLine, const QString& name)
{
    return QString::number(sectionLine) + QChar(0x1F) + name.trimmed().toCaseFolded();
}

void IniFile::indexLine(int i, int sectionLine)
{
    const Line& l = m_lines[size_t(i)];
    if (l.kind == Line::Section) {
        const QString k = l.key.toCaseFolded();
        if (!m_sectionIndex.contains(k)) // the first of a name is the one read
            m_sectionIndex.insert(k, i);
    } else if (l.kind == Line::Pair && sectionLine >= 0) {
        const QString k = pairKey(sectionLine, l.key);
        if (!m_pairIndex.contains(k))
            m_pairIndex.insert(k, i);
    }
}

void IniFile::reindex()
{
    m_sectionIndex.clear();
    m_pairIndex.clear();
    int section = -1;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        if (m_lines[size_t(i)].kind == Line::Section)
            section = i;
        indexLine(i, section);
    }
}

QByteArray IniFile::content() const
{
    QString text;
    for (const Line& l : m_lines)
        text += l.text + m_eol;
    if (!m_ansi)
        return text.toUtf8();
    // A Windows-1252 file that now holds text the code page cannot hold is
    // written as UTF-8 with a byte-order mark rather than losing characters.
    unsigned char byte = 0;
    for (const QChar c : std::as_const(text))
        if (!CharToAnsi(c, byte))
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return ToAnsi(text);
}

int IniFile::findSection(const QString& section) const
{
    return m_sectionIndex.value(section.trimmed().toCaseFolded(), -1);
}

int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < int(m_lines.size()) && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

int IniFile::findPair(int sectionLine, const QString& name) const
{
    if (sectionLine < 0)
        return -1;
    return m_pairIndex.value(pairKey(sectionLine, name), -1);
}

QString IniFile::readString(const QString& section, const QString& name, const QString& def) const
{
    const int p = findPair(findSection(section), name);
    return p < 0 ? def : m_lines[p].value;
}

bool IniFile::valueExists(const QString& section, const QString& name) const
{
    return findPair(findSection(section), name) >= 0;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& l : m_lines)
        if (l.kind == Line::Section)
            out << l.key;
    return out;
}

QStringList IniFile::names(const QString& section) const
{
    QStringList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    for (int i = s + 1; i < sectionEnd(s); ++i)
        if (m_lines[i].kind == Line::Pair)
            out << m_lines[i].key;
    return out;
}

QStringList IniFile::sectionValues(const QString& section) const
{
    QStringList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    for (int i = s + 1; i < sectionEnd(s); ++i)
        if (m_lines[i].kind == Line::Pair)
            out << m_lines[i].key + QLatin1Char('=') + m_lines[i].value;
    return out;
}

namespace {

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

bool IniFile::writeString(const QString& section, const QString& name, const QString& value)
{
    // A line break would end the line and let the rest read as a section or
    // a pair of its own; a name with "=" or a section with "]" would not read back.
    if (holdsLineBreak(section) || holdsLineBreak(name) || holdsLineBreak(value) || name.contains(QLatin1Char('='))
        || section.contains(QLatin1Char(']')))
        return false;
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back(Line());
        Line head;
        head.kind = Line::Section;
        head.key = section.trimmed();
        head.text = QLatin1Char('[') + head.key + QLatin1Char(']');
        m_lines.push_back(head);
        s = int(m_lines.size()) - 1;
        indexLine(s, s);
    }
    Line pair;
    pair.kind = Line::Pair;
    pair.key = name.trimmed();
    pair.value = value;
    pair.text = pair.key + QLatin1Char('=') + value;
    const int p = findPair(s, name);
    if (p >= 0) {
        if (m_lines[p].value == value)
            return true;
        pair.key = m_lines[p].key; // keep the name as written
        pair.text = pair.key + QLatin1Char('=') + value;
        m_lines[p] = pair;
    } else {
        // After the last non-blank line of the section.
        int at = sectionEnd(s);
        while (at > s + 1 && m_lines[at - 1].text.trimmed().isEmpty())
            --at;
        const bool append = at == int(m_lines.size());
        m_lines.insert(m_lines.begin() + at, pair);
        if (append)
            indexLine(at, s);
        else
            reindex(); // the lines below moved
    }
    m_modified = true;
    ++m_changes;
    return true;
}

bool IniFile::deleteValue(const QString& section, const QString& name)
{
    const int p = findPair(findSection(section), name);
    if (p < 0)
        return false;
    m_lines.erase(m_lines.begin() + p);
    reindex();
    m_modified = true;
    ++m_changes;
    return true;
}

bool IniFile::eraseSection(const QString& section)
{
    const int s = findSection(section);
    if (s < 0)
        return false;
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + sectionEnd(s));
    reindex();
    m_modified = true;
    ++m_changes;
    return true;
}

bool IniFile::save(QString* error)
{
    if (!m_modified)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The machine settings sit in the shared data folder: whoever the folder
    // lets read must read them, whoever it lets write must write them, and
    // nobody else sees them (they hold the scrambled API key). So the file
    // takes the folder's read and write bits, never its execute bits.
    const QFileDevice::Permissions folder = QFileInfo(QFileInfo(m_path).absolutePath()).permissions();
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QFileDevice::Permission p : {QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ReadOther,
                                            QFileDevice::WriteOther})
        if (folder.testFlag(p))
            mode |= p;
    f.setPermissions(mode);
    f.write(content());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    m_modified = false;
    return true;
}

bool IniFile::update(const QString& path, const std::function<void(IniFile&)>& change, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
        if (error)
            *error = QStringLiteral("The settings file %1 is locked by another program").arg(path);
        return false;
    }
    IniFile ini;
    ini.setPath(path);
    if (!ini.load()) {
        if (error)
            *error = QStringLiteral("Unable to read %1").arg(path);
        return false;
    }
    change(ini);
    return ini.save(error);
}

// ------------------------------------------------------------ shared copies

namespace {

// What tells one version of a file from another without reading it: every
// save replaces the file by a new one (a new inode), an edit in place
// changes its times or size.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp stampOf(const QString& path)
{
    struct stat st;
    FileStamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

struct SharedFile {
    std::shared_ptr<IniFile> ini; // as read or last saved; never changed in place while shared
    FileStamp stamp;
    bool valid = false;
    int batches = 0;
    std::unique_ptr<QLockFile> lock; // held while a batch is open
    std::shared_ptr<IniFile> pending; // the batch's changes, saved at its end
    uint64_t generation = 0; // see IniFile::sharedGeneration
};

// Never the same for two contents of any file in this process.
uint64_t nextGeneration()
{
    static uint64_t last = 0; // under g_sharedMutex
    return ++last;
}

std::mutex g_sharedMutex;

std::unordered_map<QString, SharedFile>& sharedFiles()
{
    static std::unordered_map<QString, SharedFile> files;
    return files;
}

SharedFile& sharedFile(const QString& path)
{
    return sharedFiles()[QFileInfo(path).absoluteFilePath()];
}

std::unique_ptr<QLockFile> lockFor(const QString& path, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(10000);
    if (lock->tryLock(5000))
        return lock;
    if (error)
        *error = QStringLiteral("The settings file %1 is locked by another program").arg(path);
    return nullptr;
}

// The entry brought up to the file on disk; false when it cannot be read.
bool refresh(SharedFile& f, const QString& path, QString* error)
{
    const FileStamp now = stampOf(path); // before reading: a change while reading shows next time
    if (f.valid && now == f.stamp)
        return true;
    auto ini = std::make_shared<IniFile>();
    ini->setPath(path);
    if (!ini->load()) {
        f.valid = false;
        if (error)
            *error = QStringLiteral("Unable to read %1").arg(path);
        return false;
    }
    f.ini = std::move(ini);
    f.stamp = now;
    f.valid = true;
    f.generation = nextGeneration();
    return true;
}

// A copy to change when others still read the one there is.
void own(std::shared_ptr<IniFile>& ini)
{
    if (ini.use_count() > 1)
        ini = std::make_shared<IniFile>(*ini);
}

bool savePending(SharedFile& f, const QString& path, QString* error)
{
    if (!f.pending || !f.pending->isModified())
        return true;
    if (!f.pending->save(error)) {
        // The file is as it was: reads show what is stored, not the lost changes.
        f.pending = std::make_shared<IniFile>(*f.ini);
        f.generation = nextGeneration();
        return false;
    }
    f.ini = f.pending;
    f.stamp = stampOf(path);
    return true;
}

} // namespace

std::shared_ptr<const IniFile> IniFile::shared(const QString& path)
{
    std::lock_guard<std::mutex> guard(g_sharedMutex);
    SharedFile& f = sharedFile(path);
    if (f.pending)
        return f.pending;
    if (!refresh(f, path, nullptr)) {
        auto empty = std::make_shared<IniFile>();
        empty->setPath(path);
        return empty;
    }
    return f.ini;
}

bool IniFile::sharedUpdate(const QString& path, const std::function<void(IniFile&)>& change, QString* error)
{
    std::lock_guard<std::mutex> guard(g_sharedMutex);
    SharedFile& f = sharedFile(path);
    if (f.pending) {
        own(f.pending);
        const uint64_t before = f.pending->changeCount();
        change(*f.pending);
        if (f.pending->changeCount() != before)
            f.generation = nextGeneration();
        return true;
    }
    const auto lock = lockFor(path, error);
    if (!lock || !refresh(f, path, error))
        return false;
    own(f.ini);
    const uint64_t before = f.ini->changeCount();
    change(*f.ini);
    if (f.ini->changeCount() != before)
        f.generation = nextGeneration();
    if (!f.ini->isModified())
        return true;
    if (!f.ini->save(error)) {
        f.valid = false; // the copy holds what the file does not: read it again
        return false;
    }
    f.stamp = stampOf(path);
    return true;
}

uint64_t IniFile::sharedGeneration(const QString& path)
{
    std::lock_guard<std::mutex> guard(g_sharedMutex);
    SharedFile& f = sharedFile(path);
    if (!f.pending && !refresh(f, path, nullptr))
        return 0; // unreadable: nothing may be taken as known
    return f.generation;
}

IniFile::Batch::Batch(const QString& path) : m_path(path)
{
    std::lock_guard<std::mutex> guard(g_sharedMutex);
    SharedFile& f = sharedFile(path);
    if (f.batches++ > 0)
        return;
    m_open = true;
    f.lock = lockFor(path, nullptr);
    if (f.lock && refresh(f, path, nullptr))
        f.pending = std::make_shared<IniFile>(*f.ini);
    else
        f.lock.reset(); // updates go one by one
}

bool IniFile::Batch::commit(QString* error)
{
    std::lock_guard<std::mutex> guard(g_sharedMutex);
    return savePending(sharedFile(m_path), m_path, error);
}

IniFile::Batch::~Batch()
{
    std::lock_guard<std::mutex> guard(g_sharedMutex);
    SharedFile& f = sharedFile(m_path);
    --f.batches;
    if (!m_open)
        return;
    QString error;
    if (!savePending(f, m_path, &error))
        qWarning("%s", qPrintable(error));
    f.pending.reset();
    f.lock.reset();
}

} // namespace plat
