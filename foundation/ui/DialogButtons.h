#pragma once
// The buttons and header of the shell's small windows: a named button with
// its modal result and its image from the shared button images.
#include "foundation/ui/Ui.h"

#include <QSize>

class QBoxLayout;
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

// What the OK and Cancel buttons of the windows differ in. A null name
// leaves the button unnamed; without images the buttons show text alone;
// a button without its modal result leaves closing to the window's handler.
struct TOkCancelStyle {
    QString okCaption = QStringLiteral("&Ok");
    QString cancelCaption = QStringLiteral("&Cancel");
    const char* okName = "btnOk";
    const char* cancelName = "btnCancel";
    bool images = true;        // OK image 34, Cancel image 29
    bool okDefault = true;     // Return presses OK
    bool okResult = true;      // OK closes with mrOk
    bool cancelEscape = true;  // Escape presses Cancel
    bool cancelResult = true;  // Cancel closes with mrCancel
    QSize size = QSize();      // of each button; empty: as made
    // Plain push buttons: sized to their captions, and Return presses the
    // one of the two that has the focus.
    bool plainPush = false;
};
// The OK and Cancel buttons of a window, on parent (may be null when the
// caller lays them out); the caller places them.
void NewOkCancelButtons(QWidget* parent, plat::Button*& ok, plat::Button*& cancel, const TOkCancelStyle& style = {});
// The two at the right of a row added to the foot of root.
void AddOkCancelRow(QBoxLayout& root, QWidget* parent, plat::Button*& ok, plat::Button*& cancel,
                    const TOkCancelStyle& style = {});
QLabel* NewHeaderLabel(QWidget* parent, const QString& text);
