/*
 * Asks the user before a print goes to a queue that the spooler reports as paused.
 */
#include "printing/PausedQueue.h"

#include "platform/spooler/Spooler.h"
#include "printing/options/PrintServices.h"

QString PausedQueueQuestion(const QString& queue)
{
    // One arg() call fills both places of %1.
    return QStringLiteral("The printer queue \"%1\" is paused: it keeps the labels until it is resumed (in the "
                          "desktop's printer settings, or with \"cupsenable %1\").\r\n\r\nPrint anyway?")
        .arg(queue);
}

bool ConfirmPausedQueue(plat::Spooler& spooler, const QString& queue, const QString& caption)
{
    // An empty name goes on without asking the spooler.
    if (queue.isEmpty() || !spooler.queuePaused(queue))
        return true;
    return PrintServices().ConfirmCustom(PausedQueueQuestion(queue), QStringLiteral("Printer queue paused"), caption,
                                         QStringLiteral("&Print anyway"), 34, QStringLiteral("&Cancel"), 29);
}
