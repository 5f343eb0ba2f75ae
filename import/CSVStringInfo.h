#pragma once
// Splits one CSV line into fields. Knows only the comma and the double
// quote: doubled quotes stay doubled, a trailing comma adds no empty field.
#include <QString>
#include <QStringList>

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
