#pragma once
// "Graphics and Layout": the classic label editor. One label definition of
// the current job (a pre-print definition in template mode) is drawn,
// enlarged, on a panel; fields are dragged out, selected, moved and
// stretched with the mouse (the TSelectedBricks machinery), aligned, sized,
// given fonts, turned into barcodes and back, and the label's data is
// stepped through. Made once, kept to the end; the main window shows it.
//
// The label image draws through RedrawLabelEditorImage (this window is its
// ILabelEditorView) and document hooks see its canvas as the label editor's.
// Redraw requests are coalesced by a 200 ms timer.
#include "document/DocumentHooks.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/BaseForm.h"
#include "foundation/PrnRec.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QScrollArea;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;
class TFormNEWLABSIZE;
class TGraphicPool;
class TLabelDefinition;
class TQzBaseField;
class TQzTextField;
class TSelectedBricks;
namespace plat {
class Canvas;
}

// The field property editor as the label editor drives it. The field
// editor's window fills this when it is made; without it the label editor
// shows and updates nothing.
struct TLabManFieldEditor {
    IItemEditor* Editor = nullptr;
    // Shows (enabled) or hides the editor window.
    std::function<void(bool visible)> SetVisible;
};
TLabManFieldEditor& LabManFieldEditor();

class TFormLabMan : public TBaseForm, public ILabelEditorView {
public:
    explicit TFormLabMan(QWidget* owner = nullptr);
    ~TFormLabMan() override;

    // Entry points of other windows.
    void RefreshLabNamesCombo(QString name);
    // Tells the user why nothing can be drawn: no current definition.
    void NoLabelToEdit();
    void RefreshImage();
    void UpdateFieldMan();
    void SetCurrentLabel(TLabelDefinition* definition);
    TLabelDefinition* CurrentLabel() const { return FCurrentLabel; }
    // Shows label n (one-based) with its data.
    void ShowLabel(int n);

    // Commands.
    void EditBarCode();
    void EditDelete();
    void EditStretch();
    void EditAlign();
    void EditSize();
    void EditFront();
    void EditBack();
    void EditApply();
    void EditNewLabel();
    void EditDelLabel();
    void SetFieldFont();
    void SetNoFont();
    void SetAutofit();
    void SetOutlines();
    void AddImage();
    void AddWarningSymbol();
    void SetColour();
    void HelpVideo();
    void FieldFirst();
    void FieldPrev();
    void FieldNext();
    void FieldLast();
    // Adds the picture file as a field whose top-left is near the point
    // (panel pixels); false (and nothing added) when it cannot.
    bool AddPictureFile(const QString& fileName, const QPoint& at);

    // The picture file dialog (Qt's unless replaced): false when cancelled;
    // folder is the initial folder (empty: the last one).
    using TPictureDialog = std::function<bool(QWidget* parent, const QString& folder, QString& fileName)>;
    static TPictureDialog& PictureDialog();
    bool ExecutePictureDialog(QString& fileName, const QString& folder = QString());

    // ILabelEditorView.
    QImage* LabelImage() override { return &FImage; }
    TLabelDefinition* CurrentLabelDefinition() override { return FCurrentLabel; }
    TPrnRec& SetLabScrPrnRec() override;
    void ShowSelectionMarks() override;
    // The canvas the label image is drawn and rubber-banded on.
    bool IsLabelCanvas(const plat::Canvas* canvas) const;

    // Mouse on the label panel (panel pixels; handles pass theirs on).
    void PanelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void PanelMouseUp(Qt::MouseButton button);
    void PanelDblClick(int x, int y);
    // Track bar change with the modifiers held.
    void ViewScaleChange(Qt::KeyboardModifiers shift);

    TLabelDefinition* FCurrentLabel = nullptr;
    bool LeftButtonDown = false, RightButtonDown = false;
    TDocItem LastmySender;
    bool MakingTextField = false;
    bool GroupSelecting = false;
    std::unique_ptr<TQzTextField> GroupDragField;
    std::vector<TDocItem> holdGroupDragSelected;
    std::vector<std::unique_ptr<TQzBaseField>> holdFieldSet;
    QStringList BuildNames;
    quint64 FRefreshTix = 0;
    std::unique_ptr<TSelectedBricks> SelectedFields;
    double ViewingScaleLM = 2.0;
    TPrnRec LabelscreenPrnRec;
    double ScaleX = 0, ScaleY = 0;
    int Position = 0;
    int LastFieldTag = 1; // btnLastField.Tag: the largest value the fields need

    // Controls.
    QMenuBar* MainMenu;
    QScrollArea* ScrollBoxLabelEdit;
    QWidget* PanelLabelBase;
    QWidget* PanelLabel;
    QWidget* ImageLabel;
    QWidget* pnlToolBar;
    QToolButton *btnText, *btnShape, *btnLine;
    QWidget *pnlBar, *pnlList, *pnlBuild;
    QLabel *lblList, *lblBuild;
    QComboBox *cboLists, *cboBuildNames;
    QToolBar* actBar;
    QWidget* tbField;
    QLineEdit* edPosition;
    QLabel* pnlDetails;
    QWidget* tbZoom;
    QSlider* tbViewScale;
    QTimer* tmrZoomRefresh;
    int tmrZoomRefreshTag = 0;

    QAction *actFileOpen, *actFileSave, *actFileClose;
    QAction *actEditText, *actEditPicture, *actEditShape, *actEditLine, *actEditBarCode, *actEditDel,
        *actEditStretch, *actEditChange, *actEditAlign, *actEditSize, *actEditFront, *actEditBack, *actEditApply,
        *actEditNewLabel, *actEditDelLabel, *actEditUndo;
    QAction *actSetFont, *actSetNoFont, *actSetAutofit, *actSetOutlines, *actSetProperties, *actSetColour;
    QAction *actImage, *actWarningSymbols, *actZoomOut, *actZoomIn, *actHelpVideo;
    QAction *actFieldFirst, *actFieldPrev, *actFieldNext, *actFieldLast;

protected:
    void DoShow() override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void createActions();
    void createControls();
    void PutImageLabelOnPanel();
    void sizePanels();
    // Panels, bitmap and scales for the current definition at the zoom.
    void resizePanels();
    void refreshTimer();
    void redrawNow();
    void releaseCreationButtons();
    void armCreation(QToolButton* button);
    void showFieldEditor(bool visible);
    void fillListCombo();
    QString composedName() const;
    void scaleHint();
    void applyDeltas(const std::vector<TDeltaBrick>& deltas, bool& changed);
    std::vector<TQzBaseField*> selectedFields() const;
    // Align or Size over the selection, then a redraw when anything moved.
    void arrange(bool (*dialog)(TSelectedBricks&, QWidget*));
    // Bring to front or send to back, each selected field in selection order.
    void restack(void (TLabelDefinition::*op)(TQzBaseField*));
    // Runs a modal dialog with key preview off, as if the window lost focus.
    template <typename F> auto modal(F&& f) -> decltype(f());
    int muX(int px) const;
    int muY(int px) const;

    QImage FImage;
    std::unique_ptr<plat::Canvas> FCanvas;
    std::unique_ptr<TGraphicPool> FPool;
    TFormNEWLABSIZE* FNewLabSize = nullptr;
    bool FUpdating = false;
    bool FBarCodeChecked = false;
    Qt::KeyboardModifiers FSliderModifiers;
};

// The main window's "Graphics and La&yout": refused while printing; proposes
// the definition of the selected labels (none when they differ), shows
// label 1 and brings the window up.
void RunLayoutEditor();

// The window (made on first use) and its end.
TFormLabMan* FormLabMan();
// nullptr while none was made.
TFormLabMan* FormLabManIfMade();
void FreeFormLabMan();
