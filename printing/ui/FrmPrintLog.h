#pragma once
// TfrmPrintLog: the print log's records in a grid, one row each.
#include "foundation/ui/QzOK.h"

namespace plat {
class StringGrid;
}

class TfrmPrintLog : public TfrmQzOK {
public:
    explicit TfrmPrintLog(QWidget* parent = nullptr);

    plat::StringGrid* gridLog;
    bool Created = false;

    void FormShow();
    // Scales the columns to a new width; false (nothing changed) when the
    // "Printed" column would be 42 pixels or narrower.
    bool FormCanResize(int newWidth);

protected:
    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Widens the columns whose texts do not fit, and the window with them.
    void fitColumnsToTexts();
    int FWidth = 0; // the width the columns were last scaled for
};

// The window of the program (made on first use).
TfrmPrintLog* frmPrintLog();
