#pragma once
// The colour choice of thermal jobs, which print black and white only: two
// panels, "Black" and "White", in place of the colour dialog. The selected
// panel's caption is bold and underlined, and a focus frame 5 pixels
// outside it shows the choice.
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Graphics.h"

#include <functional>

class QLabel;
class QPushButton;

class TfrmThermalColourOptions : public TBaseForm {
public:
    explicit TfrmThermalColourOptions(QWidget* parent);

    plat::Color Selected() const { return fSelected; }
    void SetSelected(plat::Color value);
    // The header text ("Thermal Colour Options" until set).
    void setTitle(const QString& text);

    QLabel* lblTitle = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* pnlBlack = nullptr;
    QLabel* pnlWhite = nullptr;
    plat::Button *btnOK = nullptr, *btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* fPaintBox = nullptr;
    plat::Color fSelected = plat::clBlack;
};

// Answers the dialog in tests: called once it is set up (title and
// preselection made); returns the modal result. None: the dialog runs.
using TThermalColourDialogHook = std::function<int(TfrmThermalColourOptions&)>;
void SetThermalColourDialogHook(TThermalColourDialogHook hook);
// Opens the dialog titled title with value preselected; true on OK, the
// choice in value.
bool ChooseThermalColour(QWidget* parent, const QString& title, plat::Color& value);
