#pragma once
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qvtest {

// Root of this test process's private folder tree. Settings, data folders
// and the per-user folder all point below it, so no test sees a user's
// real settings and two test processes never share files.
QString sandboxDir();

// Path of a file under tests/fixtures.
QString fixture(const QString& relative);

// True under CI (the CI variable set, as .ci/run does): a test that lacks a
// tool, a font or a service fails there instead of skipping.
bool UnderCI();

// Second processes of a test run this executable with ChildArguments(name):
// the test main runs the entry registered under that name instead of the
// tests and exits with its result, so entries are never tests that skip.
using ChildEntry = int (*)();
bool RegisterChildEntry(const char* name, ChildEntry entry);
QStringList ChildArguments(const QString& name);
// The entry named in argv, or nullptr.
ChildEntry ChildEntryFromArguments(int argc, char** argv);

} // namespace qvtest

// Skips outside CI, fails under it.
#define QV_SKIP_UNLESS_CI(why)                                                                                         \
    do {                                                                                                               \
        if (::qvtest::UnderCI())                                                                                       \
            GTEST_FAIL() << "needed under CI: " << why;                                                              \
        else                                                                                                           \
            GTEST_SKIP() << why;                                                                                       \
    } while (0)

// Defines a child entry: QV_CHILD_ENTRY(Ident, "Name") { ...; return 0; }
#define QV_CHILD_ENTRY(ident, name)                                                                                    \
    static int ident##ChildEntry();                                                                                    \
    [[maybe_unused]] static const bool ident##ChildRegistered = ::qvtest::RegisterChildEntry(name, &ident##ChildEntry); \
    static int ident##ChildEntry()
