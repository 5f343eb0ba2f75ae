/*
 * Logs undisplayed messages at info level, which the category's default warning threshold
 * suppresses.
 */
#include "foundation/UserHost.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcAsk, "qv.ask", QtWarningMsg)
}

void LogUnshownMessage(const char* what, const TUserMessage& message)
{
    qCInfo(lcAsk).noquote() << what << message.Header << message.Caption << message.Prompt;
}
