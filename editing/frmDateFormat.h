#pragma once
// TfrmDateFormat ("Date Format"): the user's list of date formats, kept in
// the settings ("DateFormats", list "Format"), edited in place: "&Add..."
// appends an empty line and edits it, "&Edit" (F2) edits the selected one;
// in the editor Enter keeps the text and Escape drops it. "&Select" is
// Ctrl+Enter and "&Cancel" Ctrl+Escape here.
#include "editing/ListSelect.h"

class QLineEdit;

class TfrmDateFormat : public TListSelect {
public:
    explicit TfrmDateFormat(QWidget* AOwner = nullptr);

    QAction* actEdit;
    QLineEdit* Edit1;

    void AddItem() override;
    void EditItem();
    // Edit1 left: its text replaces the line; an empty text deletes the
    // line when it is the last one.
    void LeaveEditor();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool fLeaving = false;
};

// The shared window, made on first use; FreeDateFormatDialog frees it.
TfrmDateFormat* frmDateFormat();
void FreeDateFormatDialog();
