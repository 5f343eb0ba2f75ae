#pragma once
// QString in GoogleTest's failure messages, for every shell test.
#include <QString>
#include <ostream>

#ifndef QV_TEST_PRINT_QSTRING
#define QV_TEST_PRINT_QSTRING
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif
