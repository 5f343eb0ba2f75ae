#pragma once
// The buttons and header of the shell's small windows: a named button with
// its modal result and its image from the shared button images.
#include "foundation/ui/Ui.h"

class QHBoxLayout;
class QLabel;

plat::Button* NewDialogButton(QWidget* parent, const char* name, const QString& caption, plat::ModalResult result,
                              int glyph);
// OK (default button, image 34) and Cancel (cancel button, image 29).
plat::Button* NewOkButton(QWidget* parent, const QString& caption = QStringLiteral("&Ok"));
plat::Button* NewCancelButton(QWidget* parent, const char* name = "btnCancel",
                              const QString& caption = QStringLiteral("&Cancel"));
// The two side by side, in a row for the window's layout.
QHBoxLayout* NewOkCancelRow(QWidget* parent, plat::Button*& ok, plat::Button*& cancel);
QLabel* NewHeaderLabel(QWidget* parent, const QString& text);
