#pragma once
// Message dialogs of the program. The full set (confirmation window cloned
// per call, never-ask-again keys, automatic confirmation) lives here.
#include <QString>

// Information dialog with one "&Close" button; false unless confirmed
// automatically. Header defaults to "Information", caption to the
// application title.
bool ShowInfo(const QString& prompt, const QString& header = QString(), const QString& caption = QString());
