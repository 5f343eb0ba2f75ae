#pragma once
// The buttons and header of the shell's small windows: a named button with
// its modal result and its image from the shared button images.
#include "platform/ui/Ui.h"

class QLabel;

plat::Button* NewDialogButton(QWidget* parent, const char* name, const QString& caption, plat::ModalResult result,
                              int glyph);
// OK (default button, image 34) and Cancel (cancel button, image 29).
plat::Button* NewOkButton(QWidget* parent, const QString& caption = QStringLiteral("&Ok"));
plat::Button* NewCancelButton(QWidget* parent, const char* name = "btnCancel",
                              const QString& caption = QStringLiteral("&Cancel"));
QLabel* NewHeaderLabel(QWidget* parent, const QString& text);
