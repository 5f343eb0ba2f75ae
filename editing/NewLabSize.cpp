/*
 * Edits a label's width and height as text in the display units, while the caller's two values
 * stay in micrometres. Showing the form replaces negative values, caps large ones and fills the
 * boxes; OK converts the text back and stores both values only when both are in range. The caller
 * sets the values before showing and reads them after an OK result, because showing alone may
 * already have changed them.
 */
#include "editing/NewLabSize.h"

#include "editing/PrnOpts.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/ui/DialogButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The 'g' format drops trailing zeros, so with millimetres as the unit 210000 reads 210.
QString sizeUnitsText(int32_t mu) { return QString::number(MuToUnits(mu), 'g', 8); }

} // namespace

TFormNEWLABSIZE::TFormNEWLABSIZE(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("FormNEWLABSIZE"));
    setWindowTitle(QStringLiteral("Set label definition size"));
    SaveInDesktop = false;
    auto* outer = new QVBoxLayout(this);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    EditWIDTH = new QLineEdit;
    EditWIDTH->setObjectName(QStringLiteral("EditWIDTH"));
    EditWIDTH->setContextMenuPolicy(Qt::NoContextMenu);
    EditWIDTH->setFixedWidth(90);
    EditHEIGHT = new QLineEdit;
    EditHEIGHT->setObjectName(QStringLiteral("EditHEIGHT"));
    EditHEIGHT->setContextMenuPolicy(Qt::NoContextMenu);
    EditHEIGHT->setFixedWidth(90);
    auto* w = new plat::Label(QStringLiteral("&Width"));
    w->SetFocusControl(EditWIDTH);
    auto* h = new plat::Label(QStringLiteral("&Height"));
    h->SetFocusControl(EditHEIGHT);
    lblWidthUnits = new QLabel;
    lblHeightUnits = new QLabel;
    grid->addWidget(w, 0, 0);
    grid->addWidget(EditWIDTH, 0, 1);
    grid->addWidget(lblWidthUnits, 0, 2);
    grid->addWidget(h, 1, 0);
    grid->addWidget(EditHEIGHT, 1, 1);
    grid->addWidget(lblHeightUnits, 1, 2);
    outer->addLayout(grid);
    ComboBoxLABELDEF = new QComboBox;
    ComboBoxLABELDEF->setObjectName(QStringLiteral("ComboBoxLABELDEF"));
    ComboBoxLABELDEF->setVisible(false);
    outer->addWidget(ComboBoxLABELDEF);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // OK checks the size first (okClick), so it closes by itself.
    NewOkCancelButtons(nullptr, btnOk, btnCancel, {.images = false, .okResult = false});
    for (plat::Button* b : {btnOk, btnCancel}) {
        b->resize(88, 28); // a button's size hint is its size
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    btnOk->OnClick = [this] { okClick(); };
}

void TFormNEWLABSIZE::DoShow()
{
    TBaseForm::DoShow();
    lblWidthUnits->setText(UnitsName());
    lblHeightUnits->setText(UnitsName());
    // Only a negative size counts as unset: -1 becomes 40000, but 0 stays and OK refuses it until
    // it is changed.
    if (LABELDEFMUWIDTH < 0)
        LABELDEFMUWIDTH = 40000;
    if (LABELDEFMUHEIGHT < 0)
        LABELDEFMUHEIGHT = 10000;
    LABELDEFMUWIDTH = std::min(LABELDEFMUWIDTH, MaxWidth);
    LABELDEFMUHEIGHT = std::min(LABELDEFMUHEIGHT, MaxHeight);
    // Refilled on each showing, so entries do not pile up and their sizes follow the current
    // units.
    ComboBoxLABELDEF->clear();
    const QString unit = QLatin1Char(' ') + UnitsAbbreviation();
    ComboBoxLABELDEF->addItem(QStringLiteral("A4 Portrait ") + sizeUnitsText(210000) + QStringLiteral(" x ")
                              + sizeUnitsText(297000) + unit);
    ComboBoxLABELDEF->addItem(QStringLiteral("A4 Landscape ") + sizeUnitsText(297000) + QStringLiteral(" x ")
                              + sizeUnitsText(210000) + unit);
    EditWIDTH->setText(sizeUnitsText(LABELDEFMUWIDTH));
    EditHEIGHT->setText(sizeUnitsText(LABELDEFMUHEIGHT));
    EditWIDTH->setFocus();
}

void TFormNEWLABSIZE::okClick()
{
    // Both sizes are converted before either is stored, so a refusal leaves the old pair intact.
    // The limits are tested in micrometres and are inclusive: a width of 900000 passes, 900001
    // does not.
    const int32_t w = UnitsToMu(DecimalTextToFloat(EditWIDTH->text()));
    const int32_t h = UnitsToMu(DecimalTextToFloat(EditHEIGHT->text()));
    if (w > 0 && w <= MaxWidth && h > 0 && h <= MaxHeight) {
        LABELDEFMUWIDTH = w;
        LABELDEFMUHEIGHT = h;
        SetModalResult(plat::mrOk);
        return;
    }
    // No modal result is set here, so the form stays open with the typed text.
    ShowInfo(QStringLiteral("Invalid dimensions."));
}
