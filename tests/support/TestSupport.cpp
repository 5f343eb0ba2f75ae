/*
 * Reads the test process's surroundings from environment and build settings, and keeps a
 * name-to-function map that static initializers fill before main looks up a child entry.
 */
#include "tests/support/TestSupport.h"

#include <QDir>

#include <cstring>
#include <map>
#include <string>

namespace qvtest {

QString sandboxDir()
{
    return qEnvironmentVariable("QV_TEST_SANDBOX");
}

QString fixture(const QString& relative)
{
#ifdef QV_FIXTURES_DIR
    return QDir(QStringLiteral(QV_FIXTURES_DIR)).filePath(relative);
#else
    return QDir(QStringLiteral("tests/fixtures")).filePath(relative);
#endif
}

bool UnderCI()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

namespace {
constexpr char kChildFlag[] = "--qv-child=";

std::map<std::string, ChildEntry>& childEntries()
{
    // Built on first call, since registrations run from other files' static initializers, whose
    // order is unspecified.
    static std::map<std::string, ChildEntry> entries;
    return entries;
}
} // namespace

bool RegisterChildEntry(const char* name, ChildEntry entry)
{
    // A name registered twice keeps the later entry.
    childEntries()[name] = entry;
    return true;
}

QStringList ChildArguments(const QString& name)
{
    return {QLatin1String(kChildFlag) + name};
}

ChildEntry ChildEntryFromArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kChildFlag, sizeof kChildFlag - 1) == 0) {
            // The flag's 11 characters, without its terminator, are skipped: "--qv-child=Owner"
            // looks up "Owner".
            const auto it = childEntries().find(argv[i] + sizeof kChildFlag - 1);
            // An unknown name gives nullptr, just like no flag; main rescans the arguments to tell
            // them apart.
            return it == childEntries().end() ? nullptr : it->second;
        }
    return nullptr;
}

} // namespace qvtest
