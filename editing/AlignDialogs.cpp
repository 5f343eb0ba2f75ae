/*
 * Lets the user align or size the selected bricks through small two-group radio dialogs, one group
 * per axis. A shared base builds the groups, remembers the first choice added to each as its
 * neutral one, and selects both neutral choices on showing. The derived constructors only add
 * choices, so their order matters. ExecuteAlign and ExecuteSize run a dialog modally, turn the
 * checked buttons into calls on the selection, first for one axis and then for the other, and
 * report whether the user confirmed anything but "No change".
 */
#include "editing/AlignDialogs.h"

#include "editing/EdObj.h"
#include "editing/EditingControls.h"
#include "foundation/ui/DialogButtons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TArrangeDialog::TArrangeDialog(QWidget* owner, const QString& caption, const QString& firstGroup,
                               const QString& secondGroup)
    : TBaseForm(owner)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::Tool, true);
    SaveInDesktop = false;
    auto* root = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    grpFirst = new QGroupBox(firstGroup);
    grpSecond = new QGroupBox(secondGroup);
    // Each group needs its layout from the start, because addChoice adds buttons through
    // g->layout() without a null check. The group box owns the layout.
    new QVBoxLayout(grpFirst);
    new QVBoxLayout(grpSecond);
    groups->addWidget(grpFirst);
    groups->addWidget(grpSecond);
    // The group boxes were created without a parent. Adding their row to the dialog's root layout
    // makes them children of the dialog, which then deletes them.
    root->addLayout(groups);
    AddOkCancelRow(*root, nullptr, btnOk, btnCancel, EditingOkCancel(QStringLiteral("&Ok")));
}

// Appends one radio button to the first or second group and returns it for the caller to keep; the
// group box owns it. Buttons under one parent exclude each other, so the two groups hold
// independent choices.
QRadioButton* TArrangeDialog::addChoice(bool first, const char* name, const QString& caption)
{
    QGroupBox* g = first ? grpFirst : grpSecond;
    auto* rb = new QRadioButton(caption, g);
    rb->setObjectName(QString::fromLatin1(name));
    g->layout()->addWidget(rb);
    // A reference to the member pointer, so the assignment below fills the member itself. Only the
    // first button added to a group is stored; later calls find it set.
    QRadioButton*& noChange = first ? FFirstNoChange : FSecondNoChange;
    if (!noChange)
        noChange = rb;
    return rb;
}

// Needs at least one choice in each group, since both neutral pointers are used unchecked.
// Checking them clears any other choice in their group, so confirming an untouched dialog changes
// nothing.
void TArrangeDialog::DoShow()
{
    FFirstNoChange->setChecked(true);
    FSecondNoChange->setChecked(true);
    TBaseForm::DoShow();
    // Centred on the owner.
    if (QWidget* o = parentWidget())
        move(o->geometry().center() - rect().center());
    FFirstNoChange->setFocus();
}

// "No change" must stay the first choice added for each group, as DoShow selects whichever came
// first.
TFormAlign::TFormAlign(QWidget* owner)
    : TArrangeDialog(owner, QStringLiteral("Align"), QStringLiteral("Horizontal"), QStringLiteral("Vertical"))
{
    setObjectName(QStringLiteral("FormAlign"));
    rbHNoChange = addChoice(true, "rbHNoChange", QStringLiteral("No change"));
    rbHLefts = addChoice(true, "rbHLefts", QStringLiteral("Left sides"));
    rbHCentres = addChoice(true, "rbHCentres", QStringLiteral("Centers"));
    rbHRights = addChoice(true, "rbHRights", QStringLiteral("Right sides"));
    rbHSpaceEqually = addChoice(true, "rbHSpaceEqually", QStringLiteral("Space equally"));
    rbHCentreInWindow = addChoice(true, "rbHCentreInWindow", QStringLiteral("Center in label"));
    rbVNoChange = addChoice(false, "rbVNoChange", QStringLiteral("No change"));
    rbVTops = addChoice(false, "rbVTops", QStringLiteral("Tops"));
    rbVCentres = addChoice(false, "rbVCentres", QStringLiteral("Centers"));
    rbVBottoms = addChoice(false, "rbVBottoms", QStringLiteral("Bottoms"));
    rbVSpaceEqually = addChoice(false, "rbVSpaceEqually", QStringLiteral("Space equally"));
    rbVCentreInWindow = addChoice(false, "rbVCentreInWindow", QStringLiteral("Center in label"));
}

TFormALIGNINWINDOW::TFormALIGNINWINDOW(QWidget* owner)
    : TArrangeDialog(owner, QStringLiteral("Align"), QStringLiteral("Horizontal"), QStringLiteral("Vertical"))
{
    setObjectName(QStringLiteral("FormALIGNINWINDOW"));
    RadioButtonHNOCHANGE = addChoice(true, "RadioButtonHNOCHANGE", QStringLiteral("No change"));
    RadioButtonHLEFT = addChoice(true, "RadioButtonHLEFT", QStringLiteral("Left side"));
    RadioButtonHRIGHT = addChoice(true, "RadioButtonHRIGHT", QStringLiteral("Right side"));
    RadioButtonHCENTREINWINDOW = addChoice(true, "RadioButtonHCENTREINWINDOW", QStringLiteral("Center in label"));
    RadioButtonVNOCHANGE = addChoice(false, "RadioButtonVNOCHANGE", QStringLiteral("No change"));
    RadioButtonVTOP = addChoice(false, "RadioButtonVTOP", QStringLiteral("Top"));
    RadioButtonVBOTTOM = addChoice(false, "RadioButtonVBOTTOM", QStringLiteral("Bottom"));
    RadioButtonVCENTREINWINDOW = addChoice(false, "RadioButtonVCENTREINWINDOW", QStringLiteral("Center in label"));
}

// Here the first group is the width and the second the height, so an H in a button name means
// height, not horizontal as in the align dialogs.
TFormSIZE::TFormSIZE(QWidget* owner)
    : TArrangeDialog(owner, QStringLiteral("Size"), QStringLiteral("Width"), QStringLiteral("Height"))
{
    setObjectName(QStringLiteral("FormSIZE"));
    RadioButtonWNOCHANGE = addChoice(true, "RadioButtonWNOCHANGE", QStringLiteral("No change"));
    RadioButtonWFIRST = addChoice(true, "RadioButtonWFIRST", QStringLiteral("Equal first selected"));
    RadioButtonWSMALLEST = addChoice(true, "RadioButtonWSMALLEST", QStringLiteral("Shrink to smallest"));
    RadioButtonWLARGEST = addChoice(true, "RadioButtonWLARGEST", QStringLiteral("Expand to largest"));
    RadioButtonHNOCHANGE = addChoice(false, "RadioButtonHNOCHANGE", QStringLiteral("No change"));
    RadioButtonHFIRST = addChoice(false, "RadioButtonHFIRST", QStringLiteral("Equal first selected"));
    RadioButtonHSMALLEST = addChoice(false, "RadioButtonHSMALLEST", QStringLiteral("Shrink to smallest"));
    RadioButtonHLARGEST = addChoice(false, "RadioButtonHLARGEST", QStringLiteral("Expand to largest"));
}

// Returns false on cancel or when both axes stay at "No change". True means a choice was
// confirmed, not that a brick really moved.
bool ExecuteAlign(TSelectedBricks& s, QWidget* owner)
{
    // Aligning bricks to each other takes at least two, so a smaller selection, an empty one
    // included, gets the dialog that only aligns within the label.
    if (s.GetCount() < 2) {
        TFormALIGNINWINDOW d(owner);
        if (d.ShowModal() != plat::mrOk)
            return false;
        if (d.RadioButtonHLEFT->isChecked())
            s.AlignToLeftEdge();
        else if (d.RadioButtonHRIGHT->isChecked())
            s.AlignToRightEdge();
        else if (d.RadioButtonHCENTREINWINDOW->isChecked())
            s.HCentreInWindow();
        // Separate from the horizontal chain, so one confirmation can act on both axes: "Left
        // side" with "Top" calls AlignToLeftEdge, then AlignToTopEdge.
        if (d.RadioButtonVTOP->isChecked())
            s.AlignToTopEdge();
        else if (d.RadioButtonVBOTTOM->isChecked())
            s.AlignToBottomEdge();
        else if (d.RadioButtonVCENTREINWINDOW->isChecked())
            s.VCentreInWindow();
        return !d.RadioButtonHNOCHANGE->isChecked() || !d.RadioButtonVNOCHANGE->isChecked();
    }
    TFormAlign d(owner);
    // Replaces the "Center in label" captions set by the constructor; it has to happen before
    // ShowModal, which returns only after the dialog closes.
    d.rbHCentreInWindow->setText(QStringLiteral("Centre in label"));
    d.rbVCentreInWindow->setText(QStringLiteral("Centre in label"));
    if (d.ShowModal() != plat::mrOk)
        return false;
    if (d.rbHLefts->isChecked())
        s.AlignLefts();
    else if (d.rbHCentres->isChecked())
        s.AlignHCentres();
    else if (d.rbHRights->isChecked())
        s.AlignRightS();
    else if (d.rbHSpaceEqually->isChecked())
        s.HSpaceEqually();
    else if (d.rbHCentreInWindow->isChecked())
        s.HCentreInWindow();
    if (d.rbVTops->isChecked())
        s.AlignTops();
    else if (d.rbVCentres->isChecked())
        s.AlignVCentres();
    else if (d.rbVBottoms->isChecked())
        s.AlignBottoms();
    else if (d.rbVSpaceEqually->isChecked())
        s.VSpaceEqually();
    else if (d.rbVCentreInWindow->isChecked())
        s.VCentreInWindow();
    // With "Tops" and a horizontal "No change" this gives false || true, so true; only two neutral
    // choices give false.
    return !d.rbHNoChange->isChecked() || !d.rbVNoChange->isChecked();
}

// Has no check on the number of selected bricks: the same dialog and calls serve any selection.
// The result follows the same rule as in ExecuteAlign.
bool ExecuteSize(TSelectedBricks& s, QWidget* owner)
{
    TFormSIZE d(owner);
    if (d.ShowModal() != plat::mrOk)
        return false;
    if (d.RadioButtonWFIRST->isChecked())
        s.SizeWFirst();
    else if (d.RadioButtonWSMALLEST->isChecked())
        s.SizeWSmallest();
    else if (d.RadioButtonWLARGEST->isChecked())
        s.SizeWLargest();
    // Runs after the width step, so the height calls work on bricks whose width may already have
    // changed.
    if (d.RadioButtonHFIRST->isChecked())
        s.SizeHFirst();
    else if (d.RadioButtonHSMALLEST->isChecked())
        s.SizeHSmallest();
    else if (d.RadioButtonHLARGEST->isChecked())
        s.SizeHLargest();
    return !d.RadioButtonWNOCHANGE->isChecked() || !d.RadioButtonHNOCHANGE->isChecked();
}
