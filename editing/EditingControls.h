#pragma once
// Pieces the editing dialogs share: the bold header line and the row of
// the two closing buttons.
#include "foundation/ui/Ui.h"

#include <QString>

class QBoxLayout;
class QLabel;

QLabel* NewDialogHeader(const QString& text);
// A band in the window colour across the top of a dialog, holding its
// header label in Segoe UI of the given size.
plat::Panel* NewHeaderBand(QWidget* parent, const QString& text, int points, QLabel*& label);
// Adds a right-aligned row with OK (default, modal result OK) and Cancel
// (Esc, modal result Cancel) in the shared button images.
void AddOkCancelRow(QBoxLayout* root, const QString& okCaption, plat::Button*& ok, plat::Button*& cancel);
