#pragma once
// TFormMakeLAB ("Create label definition"): lays out labels inside each
// selected user template and makes the label definition they use. The
// definition and its bricks live in the job while the window is open; OK
// keeps them, any other close removes them.
#include "foundation/ui/BaseForm.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class TBrick;
class TLabelDefinition;
class TUserTemplateList;

class TFormMakeLAB : public TBaseForm {
public:
    explicit TFormMakeLAB(QWidget* parent = nullptr);
    ~TFormMakeLAB() override;

    QLineEdit *EditLeft, *EditTOP, *EditRight, *EditBottom, *EditNumAcross, *EditNumDown, *EditHGAP, *EditVGAP;
    QLineEdit *EditWidth, *EditHeight;
    QLabel *lblAreaWidth, *lblAreaHeight, *imgPreview;
    plat::Button *btnCancel, *btnCalc, *btnOk;

    std::vector<TBrick*> SelectedUserTemplates;
    int32_t LeftMargin = 0, TOPMargin = 0, RightMargin = 0, BottomMargin = 0, LabelWidth = 0, LabelHeight = 0;
    int32_t HGAP = 0, VGAP = 0, LABSAcross = 1, LABSDown = 1;
    int32_t LocalmuWidth = 0, LocalmuHeight = 0;
    double LocalSCALE = 0;
    TLabelDefinition* TestLabelDefinition = nullptr;
    QString TestLabelDefinitionNAME, TestLabelListNAME;
    QImage ImageLocalPaper;

    // Checks the edits (one message per failing edit) and rebuilds, as an
    // edit's exit and Calc do; the construction problem, or empty.
    QString Calc();
    const QString& Problem() const { return FProblem; }

protected:
    void DoShow() override;
    // Every way of closing ends here: only OK keeps the test definition.
    void done(int r) override;

private:
    bool rebuild();
    void drawPreview();
    void removeTestDefinition();
    std::vector<std::pair<QLineEdit*, QString>> FHeld;
    std::unique_ptr<TUserTemplateList> NewUserTemplateList;
    QString FProblem;
    bool FKeep = false;
};
