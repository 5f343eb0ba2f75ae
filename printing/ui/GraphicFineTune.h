#pragma once
// TfrmGraphicFineTune: the print alignment window. It shows the label stock
// with a millimetre grid and two movable copies of the job's labels (the
// first and the last of a page); dragging them to where a test print really
// put them gives the template's four fine-tune shifts, which every page
// then prints with.
#include "document/JobInfo.h"
#include "document/TmpSet.h"
#include "foundation/ui/BaseForm.h"
#include "printing/FineTuneGeometry.h"

#include <QImage>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TArrow;
class TJobSet;
class TOnOff;

class TfrmGraphicFineTune : public TBaseForm {
public:
    explicit TfrmGraphicFineTune(QWidget* parent = nullptr);
    ~TfrmGraphicFineTune() override;

    // The shifts in force when the window opened, and this visit's.
    TFineTune FAdjustment, FNudge;
    GFTFormat FLayout = gftPaged;
    int FirstLabel = 0, LastLabel = 0;
    QString ListNameA, ListNameB;
    // Label and stock sizes, the limits, and the stock picture's shown size.
    TFineTuneSizes FSizes;
    QImage imgMediaTop, imgMediaBot;
    // Nominal top-left corners of the first (left, top) and last (right,
    // bottom) label on the background, pixels.
    int BaseLeft = 0, BaseTop = 0, BaseRight = 0, BaseBottom = 0;
    double FScale = 0; // background pixels per micrometre

    QLabel* lblHeader;
    plat::Panel* pnlCaption;
    plat::Panel* pnlToggle; // "Cllick for Instructions"
    QLabel *lblArrowLeft, *lblArrowRight;
    QPlainTextEdit* mmoInstructions;
    QWidget* pnlBackG;
    QLabel* imgBackG;
    QWidget *pnlMoverTop, *pnlMoverBot;
    QLabel *imgMoverTop, *imgMoverBot;
    TArrow *faTopLabel, *faBotLabel;
    QWidget* pnlLabelView;
    QLabel *lblLabelView, *imgLabelBg, *imgLabel;
    QLabel* lblGridScale;
    QWidget* pnlValues;
    QLabel *lblLeft, *lblTop, *lblWidth, *lblHeight;
    QLineEdit *edLeft, *edTop, *edWidth, *edHeight;
    QLabel *lblUnitLeft, *lblUnitTop, *lblUnitWidth, *lblUnitHeight;
    TOnOff* selUnits;
    plat::Button *btnOk, *btnCancel, *btnDefault, *btnReset, *btnZoom, *btnVideo, *Button1;

    // Loads a stock picture by name (the job's pool, browser pictures by
    // default); a null image when there is none.
    std::function<QImage(const QString& name)> LoadMediaPicture;

    // The job's fine tune in the template's shifts.
    static void ApplyFineTune(TJobSet& job);

    // Steps of the window (public for tests).
    void PrepareFromJob(TJobSet& job);
    void FormResize();
    void PositionMovers();
    void UpdateValues();
    void SetUnits(bool inches);
    void ToggleInstructions();
    // Dragging in background coordinates; a key moves a label by one pixel.
    void StartDrag(QWidget* mover, QPoint at);
    void DragTo(QPoint at);
    void EndDrag(QPoint at);
    void MoveBy(QWidget* mover, int dx, int dy);

    void actOkExecute();
    void actCancelExecute();
    void actPrintTestExecute();
    void actClearExecute();
    void actResetExecute();
    void actZoomExecute();

protected:
    void DoShow() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refreshButtons();
    void drawBackground();
    void drawLabel(QLabel* target, int value, QSize size);
    void checkLimit(QLineEdit* box, bool clamped);
    QWidget* FMoving = nullptr;
    QPoint FDragStart, FPanelStart, FOtherStart;
    bool inResize = false;
    bool FHelpShown = true;
    bool FInShowFlag = false; // the window is being filled: no reactions
};

// The window while one exists.
TfrmGraphicFineTune* frmGraphicFineTune();
