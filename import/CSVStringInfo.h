#pragma once
// Splits one CSV line into fields. Knows only the comma and the double
// quote: doubled quotes stay doubled, a trailing comma adds no empty field.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

// The fields of one line (UTF-16 text or UTF-8 bytes) as (start, length).
template <class Ch>
void SplitCsvFields(const Ch* s, qsizetype n, std::vector<std::pair<const Ch*, qsizetype>>& fields)
{
    fields.clear();
    qsizetype i = 0;
    while (i < n) {
        if (s[i] == Ch('"')) {
            const qsizetype start = i + 1;
            qsizetype end = -1;
            for (qsizetype j = start; j < n; ++j)
                if (s[j] == Ch('"') && (j + 1 == n || s[j + 1] == Ch(','))) {
                    end = j;
                    break;
                }
            if (end < 0) {
                fields.emplace_back(s + start, n - start);
                break;
            }
            fields.emplace_back(s + start, end - start);
            i = end + 1; // past the closing quote
            if (i < n && s[i] == Ch(','))
                ++i;
        } else {
            const Ch* comma = std::find(s + i, s + n, Ch(','));
            fields.emplace_back(s + i, comma - (s + i));
            if (comma == s + n)
                break;
            i = comma - s + 1;
        }
    }
}

class TCSVStringInfo {
public:
    QString SourceString() const { return m_source; }
    void SetSourceString(const QString& aValue);
    const QStringList& FieldList() const { return m_fields; }
    bool Error() const { return m_error; }

private:
    QString m_source;
    QStringList m_fields;
    bool m_error = true;
};
