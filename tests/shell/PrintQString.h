#pragma once
// QString in GoogleTest's failure messages, for every shell test.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
