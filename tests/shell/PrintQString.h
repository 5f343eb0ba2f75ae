#pragma once
// QString in GoogleTest's failure messages, for every shell test.
#include <QString>
#include <ostream>

// One definition whichever support header comes first (the settings
// fixture's has its own).
#if !defined(QV_TEST_PRINT_QSTRING) && !defined(QV_TEST_QSTRING_PRINTTO)
#define QV_TEST_PRINT_QSTRING
#define QV_TEST_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif
