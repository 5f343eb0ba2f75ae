#pragma once
// What the job-to-design suites share.
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "document/DocumentClasses.h"
#include "foundation/FoundationClasses.h"

#include <QString>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The classes a job and its design need, at the tests' 96 dpi.
inline void RegisterJobDesignClasses()
{
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    SetScreenPixelsPerInch(96);
}
