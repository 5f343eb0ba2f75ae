#pragma once
// Pieces the editing dialogs share: the bold header line and the row of
// the two closing buttons.
#include "platform/ui/Ui.h"

#include <QString>

class QBoxLayout;
class QLabel;

QLabel* NewDialogHeader(const QString& text);
// Adds a right-aligned row with OK (default, modal result OK) and Cancel
// (Esc, modal result Cancel) in the shared button images.
void AddOkCancelRow(QBoxLayout* root, const QString& okCaption, plat::Button*& ok, plat::Button*& cancel);
