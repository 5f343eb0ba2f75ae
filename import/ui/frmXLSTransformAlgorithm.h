#pragma once
// Chooser of the transformation method ("More info..." of the
// transformation window): four command links with their explanations.
#include "import/ui/frmXLSBaseDialog.h"
#include "import/classCellTransforms.h"

#include <vector>

class QCommandLinkButton;
class QLabel;

class TfrmXLSTransformAlgorithm : public TfrmXLSBaseDialog {
public:
    explicit TfrmXLSTransformAlgorithm(QWidget* AOwner = nullptr);
    void SetHeaderColor(TColor aColor) override;

    TTransformTextMode TransformTextMode() const { return fMode; }
    void SetTransformTextMode(TTransformTextMode v);
    TUserTransformType UserMode() const { return fUser; }
    void SetUserMode(TUserTransformType v);
    bool CanCrossFerrule() const { return fCanCrossFerrule; }
    void SetCanCrossFerrule(bool v);

    QLabel* lblHeader;
    QLabel* lblSubHeader;
    std::vector<QCommandLinkButton*> MethodButtons; // fixed, proportional, pattern, cross ferruling
    plat::Button* btnCancel;

private:
    void MarkDefault();
    TTransformTextMode fMode = ttmFixed;
    TUserTransformType fUser = ttUserDefined;
    bool fCanCrossFerrule = false;
};
