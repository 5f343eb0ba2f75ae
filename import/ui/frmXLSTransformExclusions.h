#pragma once
// "Transformation Exclusions": which sample entries the line's transforms
// leave alone, and the range of entries they apply to. Changes go to the
// transform list at once.
#include "import/ui/frmXLSBaseDialog.h"

#include <QStringList>

class QLabel;
class QListView;
class TOutputTransformList;
class TExclusionModel;

class TfrmXLSTransformExclusions : public TfrmXLSBaseDialog {
public:
    TfrmXLSTransformExclusions(QWidget* AOwner, const QStringList& aOutput, TOutputTransformList* aTransforms,
                               int aLineNumber);
    void SetHeaderColor(TColor aColor) override;

    int SelectedIndex() const;
    void SetSelectedIndex(int v);
    void SetStart();
    void SetEnd();
    void ClearRange();
    void ClearExclusions();
    void ToggleExclusion(int aRow);
    // Text of a row ("List index out of bounds (%d)" beyond the entries).
    QString RowText(int aRow) const;
    QString InfoText() const;

    QLabel* lblHeader;
    QLabel* lblSubHeader;
    QListView* lstEntries;
    QLabel* lblInfo;
    plat::Button* btnSetStart;
    plat::Button* btnSetEnd;
    plat::Button* btnClearRange;
    plat::Button* btnClearExclusions;
    plat::Button* btnOK;
    plat::Button* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TExclusionDelegate;
    void Changed();
    QStringList fOutput;
    TOutputTransformList* fTransforms;
    int fLineNumber;
    TExclusionModel* fModel;
};
