#pragma once
// File-dialog filters kept as "Description|*.a;*.b|..." pairs, as Qt's
// filter list: "Description (*.a *.b)". A description that already shows its
// patterns in brackets ("Tab Delimited Files (*.txt)") shows them once.
#include <QString>
#include <QStringList>

inline QStringList QtFileFilters(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open > 0 && text.endsWith(QLatin1Char(')')))
            text = text.left(open).trimmed();
        filters << text + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                       + QLatin1Char(')');
    }
    return filters;
}
