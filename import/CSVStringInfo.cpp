/*
 * Keeps a CSV line and its fields, split anew on each assignment; only an empty line sets the
 * error flag.
 */
#include "import/CSVStringInfo.h"

void TCSVStringInfo::SetSourceString(const QString& aValue)
{
    m_source = aValue;
    m_fields.clear();
    if (aValue.isEmpty()) {
        m_error = true;
        return;
    }
    // These spans point into aValue's buffer; the QStrings built from them are copies.
    std::vector<std::pair<const char16_t*, qsizetype>> fields;
    SplitCsvFields(reinterpret_cast<const char16_t*>(aValue.constData()), aValue.size(), fields);
    for (const auto& [start, length] : fields)
        m_fields.append(QString(reinterpret_cast<const QChar*>(start), length));
    m_error = false;
}
