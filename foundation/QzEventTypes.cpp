/*
 * Turns a stream operation into its past-tense word; an unlisted value gives an empty string.
 */
#include "foundation/QzEventTypes.h"

QString StreamOperationPastText(TStreamOperation op)
{
    switch (op) {
    case soCancel: return QStringLiteral("Cancelled");
    case soCopy: return QStringLiteral("Copied");
    case soMove: return QStringLiteral("Moved");
    }
    return QString();
}
