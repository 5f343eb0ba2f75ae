#pragma once
// The template grid makers: TfrmMakeTemp ("Template creator") owns the
// edits, their checks, the grid arithmetic, the limits and the preview;
// TformMakeCT ("Cut template editor") lays out the page's cut templates and
// TFormMakeUT ("User template editor") the user templates inside each
// selected cut template, or gives those a pre-print definition of lines.
// Lengths are micrometres; the edits show them in the display units.
#include "document/PrePrint.h"
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Graphics.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabBar;
class QStackedWidget;
class TBrick;
class TTemplateList;
class TCutTemplateList;
class TUserTemplateList;

// Derives the other mode's values of a grid on an area of w x h and checks
// it; the first failure's text ("zero labels", …), or empty. Zero across or
// down is refused before any division.
QString BuildGridParams(TTemplateListParams& p, int32_t w, int32_t h, int32_t minSize);

class TfrmMakeTemp : public TBaseForm {
public:
    explicit TfrmMakeTemp(QWidget* parent = nullptr);
    ~TfrmMakeTemp() override;

    QTabBar* TabControl;
    QStackedWidget* pnlModes;
    QLineEdit *EditLEFTMARGIN, *EditTOPMARGIN, *EditLabelsAcross, *EditLabelsDown;
    QLineEdit *EditRIGHTMARGIN, *EditBOTTOMMARGIN, *EditHGAP, *EditVGAP;
    QLineEdit *EditLABELWIDTH, *EditLABELHEIGHT, *EditHPITCH, *EditVPITCH;
    QLabel *lblPaperWidth, *lblPaperHeight, *imgPreview;
    QStatusBar* StatusBar;
    plat::Button *btnOk, *btnCancel;
    QWidget* pnlExtra; // subclasses' own controls

    bool bProtect = false;
    int32_t lmuWidth = 0, lmuHeight = 0;
    int32_t MinLabelSize = 1000;
    double LocalScale = 0;
    QImage ImageLocalPaper, ImageOverlay;

    TTemplateList* NewTemplateList() const { return FNewTemplateList.get(); }
    // The current problem ("" when none).
    QString Problem() const;
    // Checks the edits and rebuilds the grid, as an edit's change does.
    void EditChanged();
    // Selects the Gap (0) or Pitch (1) tab; false when the edits do not
    // allow leaving the current one.
    bool SelectMode(int tab);
    // The preview as drawn (paper and existing templates, the new grid in red).
    QImage PreviewImage() const;

protected:
    virtual void FreeData();
    virtual void MakeNewTypeTemplate() = 0;
    virtual bool ConstructNewTypeTemplate() = 0;
    virtual void AddTemplatesToJob() = 0;
    virtual void PrintTemplatesOutline() = 0;
    virtual void PrintOutline() = 0;
    // Sets the area (and may prepare parameters) before the base showing.
    virtual void BeforeShow() {}
    // The parameters the edits are refilled from when there is no grid.
    virtual TTemplateListParams InitialParams() const { return TTemplateListParams(); }

    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;
    std::unique_ptr<TTemplateList> FNewTemplateList;

private:
    struct THeld;
    QString checkEdits();
    void rebuild();
    void refillEdits(const TTemplateListParams& p);
    void drawPreview();
    void okClick();
    void cancelClick();
    std::vector<std::pair<QLineEdit*, QString>> FHeld;
    QString FProblem;
};

class TformMakeCT : public TfrmMakeTemp {
public:
    explicit TformMakeCT(QWidget* parent = nullptr);
    // Parameters derived from the job's cut templates (the editor opens on
    // them when the job has any).
    static TTemplateListParams ParamsFromCutTemplates(const std::vector<TBrick*>& templates, bool hasHeader,
                                                      int32_t paperWidth, int32_t paperHeight);
    // The next showing opens on these parameters instead of the job's own
    // (the re-grid of cut templates taken off the page).
    void SetOpeningParams(const TTemplateListParams& p);

protected:
    void MakeNewTypeTemplate() override;
    bool ConstructNewTypeTemplate() override;
    void AddTemplatesToJob() override;
    void PrintTemplatesOutline() override;
    void PrintOutline() override;
    void BeforeShow() override;
    TTemplateListParams InitialParams() const override { return FInitial; }

private:
    TTemplateListParams FInitial;
    std::unique_ptr<TTemplateListParams> FOpening;
};

class TFormMakeUT : public TfrmMakeTemp {
public:
    explicit TFormMakeUT(QWidget* parent = nullptr);
    QCheckBox *cbxHorizontalLine, *cbxVerticalLine, *cbxOutline;
    std::vector<TBrick*> SelectedCutTemplates;
    TUserTemplateList* RealUserTemplateList() const { return FReal.get(); }

protected:
    void FreeData() override;
    void MakeNewTypeTemplate() override;
    bool ConstructNewTypeTemplate() override;
    void AddTemplatesToJob() override;
    void PrintTemplatesOutline() override;
    void PrintOutline() override {}
    void BeforeShow() override;

private:
    bool anyLine() const;
    void setMinimum();
    // The pre-print definition of lines; false when no line option is on.
    bool finaliseTypeTemplate();
    std::unique_ptr<TUserTemplateList> FReal;
};
