#pragma once
// INI files read and written the way the platform's profile routines treat
// them (sections and names without regard to case, blanks around names and
// values trimmed, one pair of quotes around a value removed, ";" comment
// lines), while every line that is not changed keeps its text and order.
// Saving writes a temporary file and renames it, and only when something
// changed; update() does read-change-save under a lock file shared with
// other processes.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path); // loads the file; a missing file is empty

    // Re-reads the file. False (and empty) when it exists but cannot be read.
    bool load();
    // Parses text as the file's content (UTF-8, or Windows-1252 when it is not UTF-8).
    void setContent(const QByteArray& bytes);
    QByteArray content() const;

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    QString readString(const QString& section, const QString& name, const QString& def = QString()) const;
    bool valueExists(const QString& section, const QString& name) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList names(const QString& section) const;
    QStringList sectionValues(const QString& section) const; // "name=value"

    // False, and nothing written, for a line break anywhere, a name that
    // holds "=" or a section name that holds "]".
    bool writeString(const QString& section, const QString& name, const QString& value);
    bool deleteValue(const QString& section, const QString& name);
    bool eraseSection(const QString& section);

    bool isModified() const { return m_modified; }
    // Counts the changes of the content (loads included): equal counts of
    // one object mean equal content.
    uint64_t changeCount() const { return m_changes; }
    // Writes the file when it changed; false with a message on failure.
    bool save(QString* error = nullptr);

    // Reads the file, applies `change` and saves when something changed, all
    // under the file's lock, so that two processes never lose each other's values.
    static bool update(const QString& path, const std::function<void(IniFile&)>& change,
                       QString* error = nullptr);

    // The process's parsed copy of the file at path, re-read only when the
    // file on disk is not the one read (device, inode, size, change times):
    // a settings read no longer parses the whole file.
    static std::shared_ptr<const IniFile> shared(const QString& path);
    // As update(), through the shared copy: the file is read again only when
    // it changed on disk, and inside a Batch the change waits for its end.
    static bool sharedUpdate(const QString& path, const std::function<void(IniFile&)>& change,
                             QString* error = nullptr);
    // A number that changes whenever what shared(path) reads changes: a
    // read of another version on disk, a change made through this process
    // (in a batch too), a batch's changes dropped after a failed save. 0
    // when the file cannot be read. What was derived from the settings at
    // one number still holds while the number stays.
    static uint64_t sharedGeneration(const QString& path);

    // Gathers the shared updates of one file into one save: the file's lock
    // is held from the first update to the end of the batch, so the values
    // are still read, changed and written as one step that the other
    // program cannot come between. Batches nest; the outermost one saves.
    // When the lock cannot be had, updates go one by one as without it.
    class Batch {
    public:
        explicit Batch(const QString& path);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Saves now; false with a message when the save failed (the
        // destructor logs nothing: call this to learn of a failure).
        bool commit(QString* error = nullptr);

    private:
        QString m_path;
        bool m_open = false;
    };

private:
    struct Line {
        enum Kind { Other, Section, Pair } kind = Other;
        QString text;  // as written
        QString key;   // section name or value name, trimmed
        QString value; // for pairs: the value as read
    };
    int findSection(const QString& section) const;
    int findPair(int sectionLine, const QString& name) const;
    int sectionEnd(int sectionLine) const;
    // Where the first section of a name and the first pair of a name in a
    // section are: a machine-wide file holds thousands of values, and a
    // settings read looked at every line before its own.
    static QString pairKey(int sectionLine, const QString& name);
    void indexLine(int i, int sectionLine);
    void reindex();

    QString m_path;
    std::vector<Line> m_lines;
    QHash<QString, int> m_sectionIndex; // folded name: line
    QHash<QString, int> m_pairIndex;    // section line and folded name: line
    QString m_eol = QStringLiteral("\r\n");
    bool m_ansi = false;
    bool m_modified = false;
    uint64_t m_changes = 0;
};

} // namespace plat
