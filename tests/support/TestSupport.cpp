#include "tests/support/TestSupport.h"

#include <QDir>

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

} // namespace qvtest
