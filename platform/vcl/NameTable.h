#pragma once
// A process-wide table of values by name, names compared without regard to
// case (case folding), kept in registration order, safe to use from any
// thread. The class registry and the design-item registry are both one.
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace plat {

template <class V>
class NameTable {
public:
    struct Entry {
        QString name; // as registered
        V value;
    };

    // The entry under the name (any case), if any.
    std::optional<Entry> find(const QString& name) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_byName.constFind(name.toCaseFolded());
        if (it == m_byName.constEnd())
            return std::nullopt;
        return m_entries[*it];
    }
    bool contains(const QString& name) const
    {
        std::lock_guard lock(m_mutex);
        return m_byName.contains(name.toCaseFolded());
    }
    // Adds the entry, or replaces the value (and spelling) of one under the
    // same name in its place.
    void insertOrReplace(const QString& name, V value)
    {
        std::lock_guard lock(m_mutex);
        const QString key = name.toCaseFolded();
        if (const auto it = m_byName.constFind(key); it != m_byName.constEnd()) {
            m_entries[*it] = Entry{name, std::move(value)};
            return;
        }
        m_byName.insert(key, m_entries.size());
        m_entries.push_back(Entry{name, std::move(value)});
    }
    // Adds the entry unless the name is taken; the entry under the name afterwards.
    Entry insertIfAbsent(const QString& name, V value)
    {
        std::lock_guard lock(m_mutex);
        const QString key = name.toCaseFolded();
        if (const auto it = m_byName.constFind(key); it != m_byName.constEnd())
            return m_entries[*it];
        m_byName.insert(key, m_entries.size());
        m_entries.push_back(Entry{name, std::move(value)});
        return m_entries.back();
    }
    // Removes the entry under the name when remove(value) says so.
    template <class Pred>
    bool removeIf(const QString& name, Pred remove)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_byName.constFind(name.toCaseFolded());
        if (it == m_byName.constEnd() || !remove(m_entries[*it].value))
            return false;
        m_entries.erase(m_entries.begin() + qsizetype(*it));
        m_byName.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_byName.insert(m_entries[i].name.toCaseFolded(), i);
        return true;
    }
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        QStringList out;
        for (const Entry& e : m_entries)
            out << e.name;
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    QHash<QString, size_t> m_byName;
};

} // namespace plat
