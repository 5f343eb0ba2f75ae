/*
 * Offers the transformation methods as command links built from one table. A click stores that
 * row's text mode and user type, then closes the dialog with mrOk, so the caller reads the choice
 * through the accessors. The setters work the other way and move the default mark to the button
 * that matches the given values. Table order and button order must stay the same, because buttons
 * are addressed by index.
 */
#include "import/ui/frmXLSTransformAlgorithm.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QVBoxLayout>

namespace {
struct Method { const char* caption; TTransformTextMode mode; TUserTransformType user; const char* note; };
// The first three rows are told apart by mode alone. Cross ferruling must stay at index 3: it
// repeats ttmFixed, and both SetCanCrossFerrule and MarkDefault use that index.
const Method kMethods[] = {
    {"Fixed Positions", ttmFixed, ttUserDefined,
     "Transforms text in each line by using the absolute text positions chosen by the user. Useful if the segments of "
     "text in each line are consistently the same length"},
    {"Proportional Positions", ttmProportional, ttUserDefined,
     "Transforms text in each line by using the originally chosen text positions proportionally adjusted for the "
     "length of each line. Useful if the segments of text in each line are different lengths but proportional to the "
     "overall length."},
    {"Pattern Matching", ttmRegEx, ttUserDefined,
     "Transforms text by attempting to match patterns in each line of text that match the pattern of originally "
     "chosen text. Useful if the segments of text in each line follow the same pattern, i.e. letters followed by "
     "numbers then a separator, etc."},
    {"Cross Ferruling", ttmFixed, ttCrossFerrule,
     "This is automatically detected based on the users transformation selections. It requires moving a block of "
     "text from the right to the left, moving a single middle character (the separator) and moving the block of text "
     "from the left to the right. "},
};
} // namespace

TfrmXLSTransformAlgorithm::TfrmXLSTransformAlgorithm(QWidget* AOwner) : TfrmXLSBaseDialog(AOwner)
{
    setObjectName(QStringLiteral("frmXLSTransformAlgorithm"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Choose the transformation method"), 4);
    lblSubHeader = new QLabel(QStringLiteral("Click on an option below to change the method of transformation"), pnlHeader);
    header->addWidget(lblHeader);
    header->addWidget(lblSubHeader);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    for (const Method& m : kMethods) {
        auto* b = new QCommandLinkButton(QString::fromUtf8(m.caption), QString::fromUtf8(m.note), this);
        // An auto-default button becomes the default when it gets the focus, which would override
        // the mark set by MarkDefault.
        b->setAutoDefault(false);
        b->setFixedWidth(560);
        // Copies let the click handler, which runs long after this loop, do without the loop
        // variable.
        const TTransformTextMode mode = m.mode;
        const TUserTransformType user = m.user;
        connect(b, &QCommandLinkButton::clicked, this, [this, mode, user] {
            // The choice is stored before the modal result is set, so it is in place once the
            // dialog reports mrOk.
            fMode = mode;
            fUser = user;
            SetModalResult(plat::mrOk);
        });
        MethodButtons.push_back(b);
        body->addWidget(b);
    }
    root->addLayout(body);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    AddButtonRow(root, {btnCancel});
    // Has to come after the loop, since it indexes the fourth button.
    SetCanCrossFerrule(false);
    MarkDefault();
}

void TfrmXLSTransformAlgorithm::SetHeaderColor(TColor aColor)
{
    // The base call goes first because the labels below take their colour from fHeaderTextColor.
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
    SetLabelColor(lblSubHeader, fHeaderTextColor);
}

void TfrmXLSTransformAlgorithm::SetTransformTextMode(TTransformTextMode v)
{
    fMode = v;
    MarkDefault();
}

void TfrmXLSTransformAlgorithm::SetUserMode(TUserTransformType v)
{
    fUser = v;
    MarkDefault();
}

// Changes only whether the button can be clicked; the stored method and the default mark stay as
// they are.
void TfrmXLSTransformAlgorithm::SetCanCrossFerrule(bool v)
{
    fCanCrossFerrule = v;
    MethodButtons[3]->setEnabled(v);
}

void TfrmXLSTransformAlgorithm::MarkDefault()
{
    // The user type is tested before the mode. ttmFixed with ttCrossFerrule gives 3, while
    // ttmFixed with ttUserDefined gives 0; a mode found in none of the first three rows also stays
    // at 0.
    int current = 0;
    if (fUser == ttCrossFerrule)
        current = 3;
    else
        for (int i = 0; i < 3; ++i)
            if (kMethods[i].mode == fMode)
                current = i;
    for (size_t i = 0; i < MethodButtons.size(); ++i)
        MethodButtons[i]->setDefault(int(i) == current);
}
