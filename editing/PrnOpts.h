#pragma once
// Lengths in the user's display units, the redraw of the main window's page
// image and of the label editor's image (both let the job draw itself on
// the one print record), the printer settings key, and the developer window
// "Print option switcher" that switches the record's display flags and the
// main window's view commands.
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Graphics.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QImage;
class QLabel;
class QToolButton;
class TLabelDefinition;
struct TPrnRec;
namespace plat {
class Canvas;
}

// The process-wide display units: 0 inches, 2 millimetres (any other code
// becomes 2 at the next conversion).
uint8_t& UnitsCode();
QString UnitsName();         // "inches" or "millimeters"
QString UnitsAbbreviation(); // "in." or "mm."
int32_t UnitsToMu(double x);
double MuToUnits(int32_t mu);
// Fills DocumentHooks().MuToUnits (again after ResetDocumentHooks).
void InstallEditingDocumentHooks();

// 8-bit grey for a thermal job, else 32 bits with the alpha ignored; the
// image is re-made only when its size or format differs. A null image
// afterwards means it could not be allocated.
void PrepareRedrawBuffer(QImage& buffer, int width, int height);
// Redraws the main window's page image (IEditingShell::PageImage).
void ProcRedrawMainImage();
// The canvas over the page image that the page view's record draws on
// (rubber bands of the selection); nullptr before the first redraw.
plat::Canvas* PageImageCanvas();
// Ends and frees that canvas: the window owning the page image is going.
void ReleasePageImageCanvas();

// What the label editor gives its image redraw.
class ILabelEditorView {
public:
    virtual ~ILabelEditorView() = default;
    virtual QImage* LabelImage() = 0;
    virtual TLabelDefinition* CurrentLabelDefinition() = 0;
    // The editor's screen record, set up for the current definition.
    virtual TPrnRec& SetLabScrPrnRec() = 0;
    virtual plat::Color LabelBackground() const { return plat::clWhite; }
    virtual void ShowSelectionMarks() {}
};
void SetLabelEditorView(ILabelEditorView* view);
void RedrawLabelEditorImage();

// "Printers\" + the name with characters below 32, above 122 and "\"
// replaced by blanks.
QString PrinterSettingsKey(const QString& printerName);

class TfrmPrnOpts : public TBaseForm {
public:
    explicit TfrmPrnOpts(QWidget* owner = nullptr);
    ~TfrmPrnOpts() override;

    bool Setting = false;
    QCheckBox* cbxShowText;
    QCheckBox* cbxListView;
    QCheckBox* cbxShowFieldOutline;
    QCheckBox* cbxShowTemplates;
    QCheckBox* cbxShowLabelOutlines;
    QCheckBox* cbxShowLabels;
    QCheckBox* cbxShowPrePrinting;
    QCheckBox* cbxShowPrePrintOutlines;
    QCheckBox* cbxShowLines;
    plat::Button* btnOk;
    plat::Button* btnRefresh;
    plat::Button* btnCancel;

    struct TViewCommand {
        QString name; // the main window's command
        QToolButton* button;
        QLabel* marker; // "lbl" + the name from its fourth character on
    };
    std::vector<TViewCommand> Commands;

    void Apply();
    void Refresh();
    // The marker's text: "m" or "n" (shown as arrows).
    static QString MarkerText(const QLabel* marker);

protected:
    void DoShow() override;

private:
    QCheckBox* flagBox(const char* name, bool TPrnRec::*flag);
    std::vector<std::pair<QCheckBox*, bool TPrnRec::*>> FFlags;
};

// The window while one exists (ProcRedrawMainImage leaves the record's
// display flags alone while it is visible).
TfrmPrnOpts* PrnOptsWindow();
