#pragma once
// The "Datamatrix White Pixel Area Control" dialog: edits one
// TDatamatrixWhitespace record (a symbol's or the program-wide defaults).
#include <QDialog>

#include "barcodes/classECC200DataMatrix.h"

class QCheckBox;
class QLabel;
class QSlider;
class QWidget;

class TfrmDataMatrixWhiteOptions : public QDialog {
    Q_OBJECT
public:
    TfrmDataMatrixWhiteOptions(QWidget* owner, const TDatamatrixWhitespace& record, bool programDefaults);

    TDatamatrixWhitespace Values() const { return fValues; }
    // Places the dialog with its top at `pointer`, centred on it, on screen.
    void PlaceAt(const QPoint& pointer);

    QCheckBox* chkActive = nullptr;
    QSlider* trackHeightMM = nullptr;
    QSlider* trackAmount = nullptr;
    QLabel* lblThreshold = nullptr;
    QLabel* lblHeightInfo = nullptr;
    QLabel* lblAmount = nullptr;
    QLabel* lblPixelInfo = nullptr;
    QWidget* rowMessage = nullptr;
    QCheckBox* chkSaveAsDefaults = nullptr;

    void done(int r) override;

private:
    void UpdateControls();

    TDatamatrixWhitespace fValues;
    bool fProgramDefaults;
};

// Shows the dialog for a copy of `record`; on OK copies the values back and
// answers true. With `programDefaults` the record is the program-wide one.
bool EditDatamatrixWhitespace(QWidget* owner, TDatamatrixWhitespace& record, bool programDefaults);
