#include "import/CSVStringInfo.h"

void TCSVStringInfo::SetSourceString(const QString& aValue)
{
    m_source = aValue;
    m_fields.clear();
    if (aValue.isEmpty()) {
        m_error = true;
        return;
    }
    const qsizetype n = aValue.size();
    qsizetype i = 0;
    while (i < n) {
        if (aValue[i] == QLatin1Char('"')) {
            const qsizetype start = i + 1;
            qsizetype end = -1;
            for (qsizetype j = start; j < n; ++j)
                if (aValue[j] == QLatin1Char('"') && (j + 1 == n || aValue[j + 1] == QLatin1Char(','))) {
                    end = j;
                    break;
                }
            if (end < 0) {
                m_fields.append(aValue.mid(start));
                break;
            }
            m_fields.append(aValue.mid(start, end - start));
            i = end + 1; // past the closing quote
            if (i < n && aValue[i] == QLatin1Char(','))
                ++i;
        } else {
            const qsizetype end = aValue.indexOf(QLatin1Char(','), i);
            if (end < 0) {
                m_fields.append(aValue.mid(i));
                break;
            }
            m_fields.append(aValue.mid(i, end - i));
            i = end + 1;
        }
    }
    m_error = false;
}
