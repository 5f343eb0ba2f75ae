/*
 * Runs a modal zoom dialog in which radio buttons, an edit box and three flags describe one
 * choice. Execute copies the caller's settings into a fresh window, shows it, and copies the
 * result back only after acceptance. Inside the window the setters check the matching button,
 * while the click and edit handlers change scale and flags; fUpdating makes those handlers return
 * while code writes the controls.
 */
#include "designitems/ui/dlgDesignBoxScale1.h"

#include "platform/gdi/Font.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The integer part, plus one for a fraction of a half or more.
int percentOf(double scale)
{
    const double p = scale * 100;
    const double whole = std::trunc(p);
    // Rounding also repairs floating-point loss: 0.29 * 100 comes out just below 29, and
    // truncation alone would show 28.
    return int(whole) + (p - whole >= 0.5 ? 1 : 0);
}

} // namespace

const std::vector<int>& TfrmDesignBoxScale::Percentages()
{
    static const std::vector<int> p{500, 300, 200, 150, 125, 100, 90, 75, 50, 25};
    return p;
}

TfrmDesignBoxScale::TfrmDesignBoxScale(QWidget* parent) : QDialog(parent)
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    setFont(f);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QButtonGroup(this);
    auto* choices = new QGridLayout;
    int row = 0;
    for (int p : Percentages()) {
        auto* rb = new QRadioButton(QStringLiteral("%1%").arg(p), this);
        // PercentChoice and choiceClicked read the percentage back from this property, not from
        // the caption.
        rb->setProperty("percent", p);
        group->addButton(rb);
        fPercentChoices.push_back(rb);
        // Fills columns of five from the top: the sixth entry, 100, has row 5 and lands in row 0
        // of column 1.
        choices->addWidget(rb, row % 5, row / 5);
        ++row;
    }
    rbCustom = new QRadioButton(QStringLiteral("Custom"), this);
    edCustom = new QLineEdit(QStringLiteral("100"), this);
    edCustom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edCustom));
    edCustom->setMaximumWidth(60);
    auto* custom = new QHBoxLayout;
    custom->addWidget(rbCustom);
    custom->addWidget(edCustom);
    custom->addWidget(new QLabel(QStringLiteral("%"), this));
    custom->addStretch();
    rbFitToWindow = new QRadioButton(QStringLiteral("Fit to Window"), this);
    rbFitToWidth = new QRadioButton(QStringLiteral("Fit to Width"), this);
    rbCustomOption = new QRadioButton(QStringLiteral("Custom Option"), this);
    rbCustomOption->setVisible(false);
    for (QRadioButton* rb : {rbCustom, rbFitToWindow, rbFitToWidth, rbCustomOption})
        group->addButton(rb);

    btnReset = new QPushButton(QStringLiteral("100%"), this);
    btnReset->setVisible(false);
    // Without this the button would become the default when focused, and Enter would trigger it
    // instead of OK.
    btnReset->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(custom);
    layout->addWidget(rbFitToWindow);
    layout->addWidget(rbFitToWidth);
    layout->addWidget(rbCustomOption);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows when the hidden option or reset
    // button is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // setChecked raises no buttonClicked and setText no textEdited, so these handlers answer the
    // user's input.
    connect(group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { choiceClicked(static_cast<QRadioButton*>(b)); });
    connect(edCustom, &QLineEdit::textEdited, this, &TfrmDesignBoxScale::customEdited);
    connect(btnReset, &QPushButton::clicked, this, &TfrmDesignBoxScale::resetClicked);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* TfrmDesignBoxScale::PercentChoice(int percent) const
{
    for (QRadioButton* rb : fPercentChoices)
        if (rb->property("percent").toInt() == percent)
            return rb;
    return nullptr;
}

void TfrmDesignBoxScale::check(QRadioButton* choice)
{
    fUpdating = true;
    choice->setChecked(true);
    fUpdating = false;
}

void TfrmDesignBoxScale::SetScale(double s)
{
    // The window's fScale starts at 0, so a first call with 1.0 still passes this test and checks
    // the 100% button.
    if (s == fScale)
        return;
    fScale = s;
    fFitToWindow = false;
    const int p = percentOf(s);
    fUpdating = true;
    QRadioButton* choice = PercentChoice(p);
    (choice ? choice : rbCustom)->setChecked(true);
    edCustom->setText(QString::number(p));
    fUpdating = false;
}

void TfrmDesignBoxScale::SetFitToWindow(bool v)
{
    fFitToWindow = v;
    // Clearing the flag leaves the checked button as it is; the same holds for the next two
    // setters.
    if (v)
        check(rbFitToWindow);
}

void TfrmDesignBoxScale::SetFitToWidth(bool v)
{
    fFitToWidth = v;
    if (v)
        check(rbFitToWidth);
}

void TfrmDesignBoxScale::SetCustomOption(bool v)
{
    fCustomOption = v;
    if (v)
        check(rbCustomOption);
}

void TfrmDesignBoxScale::SetOptions(TScaleDialogOptions options)
{
    btnReset->setVisible(options.Contains(TScaleDialogOption::optShowResetButton));
    // Changing window flags hides a visible widget, so options belong before the dialog is shown.
    setWindowFlag(Qt::WindowContextHelpButtonHint, options.Contains(TScaleDialogOption::optShowHelpCaptionButton));
}

void TfrmDesignBoxScale::SetCustomOptionCaption(const QString& caption)
{
    rbCustomOption->setText(caption);
}

void TfrmDesignBoxScale::SetCustomOptionVisible(bool visible)
{
    rbCustomOption->setVisible(visible);
}

void TfrmDesignBoxScale::choiceClicked(QRadioButton* choice)
{
    if (fUpdating)
        return;
    // The fit and custom option choices leave fScale alone, so it still holds the last percentage.
    if (choice == rbFitToWindow) {
        fFitToWindow = true;
        fFitToWidth = fCustomOption = false;
    } else if (choice == rbFitToWidth) {
        fFitToWidth = true;
        fFitToWindow = fCustomOption = false;
    } else if (choice == rbCustomOption) {
        fCustomOption = true;
        fFitToWindow = fFitToWidth = false;
    } else if (choice == rbCustom) {
        // Choosing "Custom" takes the number in the box as if it had just been typed.
        customEdited(edCustom->text());
    } else {
        fScale = choice->property("percent").toInt() / 100.0;
        fFitToWindow = fFitToWidth = fCustomOption = false;
        fUpdating = true;
        edCustom->setText(QString::number(choice->property("percent").toInt()));
        fUpdating = false;
    }
}

void TfrmDesignBoxScale::customEdited(const QString& text)
{
    if (fUpdating)
        return;
    // SetScale may move this check on. Typing 75 passes through 7, which stays on "Custom", and
    // then reaches 0.75, which checks the 75% button.
    check(rbCustom);
    bool ok = false;
    const int p = text.toInt(&ok);
    // Text that is no number keeps the percentage in force.
    if (ok && p > 0)
        SetScale(p / 100.0);
    // Needed here because the text may be no number, or SetScale may return early for an unchanged
    // scale.
    fFitToWindow = fFitToWidth = fCustomOption = false;
}

void TfrmDesignBoxScale::resetClicked()
{
    // The controls are not updated, since accept closes the window at once and Execute reads only
    // these members.
    fScale = 1.0;
    fFitToWindow = fFitToWidth = fCustomOption = false;
    accept();
}

bool TdlgDesignBoxScale::Execute()
{
    TfrmDesignBoxScale window(fOwner ? fOwner->window() : nullptr);
    // The scale goes first, because SetScale clears the fit-to-window flag and checks a
    // percentage. Each later setter with a true value moves the check, so the custom option wins
    // over the fit choices.
    window.SetScale(fScale);
    if (fFitToWindow)
        window.SetFitToWindow(true);
    if (fFitToWidth)
        window.SetFitToWidth(true);
    window.setWindowTitle(fTitle);
    window.SetOptions(fOptions);
    window.SetCustomOptionVisible(FCustomOptionVisible);
    window.SetCustomOptionCaption(FCustomOptionCaption);
    window.SetCustomOption(FCustomOption);
    if (window.exec() != QDialog::Accepted)
        return false;
    fScale = window.Scale();
    fFitToWindow = window.FitToWindow();
    fFitToWidth = window.FitToWidth();
    FCustomOption = window.CustomOption();
    return true;
}
