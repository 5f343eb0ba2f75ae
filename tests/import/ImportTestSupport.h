#pragma once
// Shared helpers of the import tests.
#include "import/classCellImport.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

// A selected cell of the first sheet unless told otherwise.
inline TSelectedCell* Sel(int col, int row, const QString& value, int tab = 0, int sheet = 1)
{
    return new TSelectedCell(tab, sheet, col, row, 0, value);
}
