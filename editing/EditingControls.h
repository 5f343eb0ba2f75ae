#pragma once
// Pieces the editing dialogs share: the bold header line and band, and the
// style of their OK and Cancel row (foundation/ui/DialogButtons).
#include "foundation/ui/Ui.h"

#include <QString>

class QBoxLayout;
class QLabel;

QLabel* NewDialogHeader(const QString& text);
// A band in the window colour across the top of a dialog, holding its
// header label in Segoe UI of the given size.
plat::Panel* NewHeaderBand(QWidget* parent, const QString& text, int points, QLabel*& label);
// OK (default, modal result OK) and Cancel (Esc, modal result Cancel) in
// the shared button images, unnamed, 96 x 30.
struct TOkCancelStyle;
TOkCancelStyle EditingOkCancel(const QString& okCaption);
