#pragma once
// The OK and Cancel buttons at the foot of the designer's small dialogs.
#include "foundation/ui/Ui.h"

#include <QString>

class QBoxLayout;
class QPushButton;

// OK (the default button, modal result OK) and Cancel (modal result Cancel)
// at the right of a row added to root.
void AddOkCancelRow(plat::Form& form, QBoxLayout& root, QPushButton*& ok, QPushButton*& cancel,
                    const QString& okCaption, const QString& cancelCaption);
