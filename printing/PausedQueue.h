#pragma once
// A print to a paused (stopped) spooler queue: the queue takes the job and
// holds it until it is resumed, which looks like a print that never comes.
// The user hears of it before anything is sent and may print anyway.
#include <QString>

namespace plat {
class Spooler;
}

// The question asked for a paused queue.
QString PausedQueueQuestion(const QString& queue);
// True to go on: the queue is not paused, or the user prints anyway.
bool ConfirmPausedQueue(plat::Spooler& spooler, const QString& queue, const QString& caption);
