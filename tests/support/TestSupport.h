#pragma once
#include <QString>

namespace qvtest {

// Root of this test process's private folder tree. Settings, data folders
// and the per-user folder all point below it, so no test sees a user's
// real settings and two test processes never share files.
QString sandboxDir();

// Path of a file under tests/fixtures.
QString fixture(const QString& relative);

} // namespace qvtest
