#pragma once
// TFormEditDetails ("Job notes editor"): the job's notes, user name and
// reference. The notes are read-only while templates are edited; a job with
// notes gets a " --->" line and the date and time for the next entry.
#include "foundation/ui/BaseForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TformMain;

class TFormEditDetails : public TBaseForm {
public:
    explicit TFormEditDetails(QWidget* parent = nullptr);

    QLineEdit *EditUserName, *EditUserRef;
    QPlainTextEdit* MemoJobNotes;
    plat::Button *btnSkip, *btnPrnt, *btnSave;

    // "&Print notes": the file name, name, reference and notes on the page
    // printer after the main window's printer set-up; false when nothing
    // was printed.
    bool btnPrntClick();

protected:
    void showEvent(QShowEvent* e) override;
};

TFormEditDetails& FormEditDetails();

// "Job &Notes". byMain: the main window runs it itself (after opening a job);
// the cancel button then reads "S&kip".
void RunJobNotes(TformMain& main, bool byMain);
