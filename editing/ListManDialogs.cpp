/*
 * Lets the user choose a two-axis sort code, step and repeat counts, a start position or a list
 * length, and asks for list names until one is usable. The three number dialogs share a cycle:
 * DoShow copies the public fields into the controls, and CloseQuery parses the edits back into the
 * fields on OK, returning false to refuse the close. The sort dialog has no such fields; its radio
 * buttons hold the state, and SortCode turns them into letters. AskListName, AskSortCode and
 * EditStepRepeat wrap the modal calls for callers, and the dialog instances are shared through
 * lazily filled global pointers.
 */
#include "editing/ListManDialogs.h"

#include "document/ListObj.h"
#include "editing/EditingControls.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Retry.h"
#include "foundation/Utils.h"

#include <QButtonGroup>
#include <climits>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Indexed by TSortDir, as are kSortLetters and the button arrays of TFormSORT, so a reordering of
// the enum must be made here too.
const char* const kSortCaptions[4] = {"Left to right ", "Right to left", "Top to bottom", "Bottom to top"};
const char* const kSortLetters[4] = {"LR", "RL", "TB", "BT"};

// Tells the axis of a direction: true for the two horizontal values, false for any other number,
// so callers check the range themselves.
bool horizontalDir(int i) { return i == TFormSORT::sdLeftToRight || i == TFormSORT::sdRightToLeft; }

// No validator is set, so any text can be typed and is judged only when CloseQuery calls
// readWhole. The context menu policy hands right clicks to the parent instead of opening the
// edit's own menu.
QLineEdit* numberEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setFixedWidth(90);
    return e;
}

void refuseNumber(const QString& text, const QString& caption)
{
    ShowInfo(text + QStringLiteral(" is not a valid Value."), QString(), caption);
}

// Both list dialogs read a whole number the same way; false leaves value.
bool readWhole(const QString& text, bool allowSign, int32_t& value)
{
    // Blanks around the number are tolerated; the sign rule is checked on the trimmed text before
    // any conversion.
    const QString t = text.trimmed();
    if (!(allowSign ? IsSignedInteger(t) : IsUnsignedInteger(t)))
        return false;
    // A text of digits can still be too large: 3000000000 exceeds 2147483647, so toInt clears ok
    // and the number is refused instead of wrapping.
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

// QPointer turns null when its dialog is destroyed, so the accessors below can tell a deleted
// dialog from a live one and make a new one.
QPointer<TFormSORT> g_sort;
QPointer<TFormSTEPRPT> g_stepRpt;
QPointer<TFormStartPos> g_startPos;
QPointer<TFormListLength> g_listLength;

} // namespace

// ---- Sort ----

TFormSORT::TFormSORT(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("FormSORT"));
    setWindowTitle(QStringLiteral("Sort"));
    auto* root = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // Builds one column of four directions and fills the given button array. The button group's
    // ids are the array indexes, so the id that arrives with a click is already a TSortDir value.
    // inFirst is captured by value because the connection outlives this call.
    auto makeGroup = [this, groups](const QString& title, QRadioButton** buttons, bool inFirst) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        auto* bg = new QButtonGroup(g);
        for (int i = 0; i < 4; ++i) {
            buttons[i] = new QRadioButton(QString::fromLatin1(kSortCaptions[i]), g);
            bg->addButton(buttons[i], i);
            l->addWidget(buttons[i]);
        }
        connect(bg, &QButtonGroup::idClicked, this, [this, inFirst](int id) { directionChosen(inFirst, id); });
        groups->addWidget(g);
        return g;
    };
    rgFirst = makeGroup(QStringLiteral("First"), First, true);
    rgSecond = makeGroup(QStringLiteral("Second"), Second, false);
    root->addLayout(groups);
    AddOkCancelRow(*root, nullptr, btnOK, btnCancel, EditingOkCancel(QStringLiteral("OK")));
    // AddOkCancelRow fills in btnOK and btnCancel, so the button can be touched only after that
    // call.
    btnCancel->setText(QStringLiteral("Cancel"));
    // The starting pair is on different axes and gives "LRTB". The class does not reseed its
    // buttons when shown, so the shared dialog opens with whatever was left checked.
    First[sdLeftToRight]->setChecked(true);
    Second[sdTopToBottom]->setChecked(true);
}

// Returns -1 when no button is checked, which SortCode answers with an empty string.
int TFormSORT::FirstIndex() const
{
    for (int i = 0; i < 4; ++i)
        if (First[i]->isChecked())
            return i;
    return -1;
}

int TFormSORT::SecondIndex() const
{
    for (int i = 0; i < 4; ++i)
        if (Second[i]->isChecked())
            return i;
    return -1;
}

// An index out of range is ignored. Checking a button from code emits no idClicked, so
// directionChosen does not run and the caller must keep the two groups on different axes.
void TFormSORT::SetFirstIndex(int i)
{
    if (i >= 0 && i < 4)
        First[i]->setChecked(true);
}

void TFormSORT::SetSecondIndex(int i)
{
    if (i >= 0 && i < 4)
        Second[i]->setChecked(true);
}

// The range test comes first because both numbers index kSortLetters. For example 1 and 2 give
// "RLTB", while 0 and 1 are both horizontal and give an empty string.
QString TFormSORT::SortCode(int first, int second)
{
    if (first < 0 || first > 3 || second < 0 || second > 3 || horizontalDir(first) == horizontalDir(second))
        return {};
    return QString::fromLatin1(kSortLetters[first]) + QString::fromLatin1(kSortLetters[second]);
}

QString TFormSORT::SortCode() const
{
    return SortCode(FirstIndex(), SecondIndex());
}

// Keeps the groups on different axes after a click by moving the other group, never the one just
// clicked. With First left to right and Second top to bottom, clicking top to bottom in First puts
// Second on left to right, so the code becomes "TBLR". A pair already on different axes is left
// alone.
void TFormSORT::directionChosen(bool inFirst, int index)
{
    if (FSetting)
        return;
    // While the other group is being corrected, a nested call returns at once.
    FSetting = true;
    QRadioButton* const* other = inFirst ? Second : First;
    const int otherIndex = inFirst ? SecondIndex() : FirstIndex();
    if (otherIndex >= 0 && horizontalDir(otherIndex) == horizontalDir(index))
        other[horizontalDir(index) ? sdTopToBottom : sdLeftToRight]->setChecked(true);
    FSetting = false;
}

// ---- Step/Repeat ----

TFormSTEPRPT::TFormSTEPRPT(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("FormSTEPRPT"));
    setWindowTitle(QStringLiteral("Step/Repeat"));
    SaveInDesktop = false;
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    EditSTEP = numberEdit(this);
    EditREPEAT = numberEdit(this);
    EditSTEP->setText(QStringLiteral("1"));
    EditREPEAT->setText(QStringLiteral("1"));
    auto* lStep = new plat::Label(QStringLiteral("Step"), this);
    lStep->SetFocusControl(EditSTEP);
    auto* lRepeat = new plat::Label(QStringLiteral("Repeat"), this);
    lRepeat->SetFocusControl(EditREPEAT);
    grid->addWidget(lStep, 0, 0);
    grid->addWidget(lRepeat, 0, 1);
    grid->addWidget(EditSTEP, 1, 0);
    grid->addWidget(EditREPEAT, 1, 1);
    root->addLayout(grid);
    AddOkCancelRow(*root, nullptr, btnOK, btnCancel, EditingOkCancel(QStringLiteral("&Ok")));
    btnCancel->setText(QStringLiteral("Cancel"));
}

// The fields are the source of the texts on each showing, so leftovers of a cancelled edit vanish.
// Selecting the step lets typing replace it.
void TFormSTEPRPT::DoShow()
{
    EditSTEP->setText(QString::number(STEPVALUE));
    EditREPEAT->setText(QString::number(REPEATVALUE));
    TBaseForm::DoShow();
    EditSTEP->setFocus();
    EditSTEP->selectAll();
}

// The fields serve as the last accepted values. With step 3 and repeat "x", STEPVALUE becomes 3,
// the repeat edit goes back to REPEATVALUE, and false is returned. Anything but OK closes without
// parsing.
bool TFormSTEPRPT::CloseQuery()
{
    if (GetModalResult() != plat::mrOk)
        return true;
    // Each edit is checked on its own: a valid step is kept even when the
    // repeat is refused.
    bool ok = true;
    if (!readWhole(EditSTEP->text(), false, STEPVALUE)) {
        refuseNumber(EditSTEP->text(), windowTitle());
        EditSTEP->setText(QString::number(STEPVALUE));
        ok = false;
    }
    if (!readWhole(EditREPEAT->text(), false, REPEATVALUE)) {
        refuseNumber(EditREPEAT->text(), windowTitle());
        EditREPEAT->setText(QString::number(REPEATVALUE));
        ok = false;
    }
    return ok;
}

// ---- Start position ----

TFormStartPos::TFormStartPos(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("FormStartPos"));
    setWindowTitle(QStringLiteral("Start position"));
    SaveInDesktop = false;
    auto* root = new QVBoxLayout(this);
    pnlName = new plat::Panel(this);
    pnlName->setFrameShape(QFrame::StyledPanel);
    auto* nl = new QHBoxLayout(pnlName);
    lblName = new QLabel(pnlName);
    lblName->setAlignment(Qt::AlignCenter);
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    nl->addWidget(lblName);
    root->addWidget(pnlName);

    cbAutoOffset = new QCheckBox(QStringLiteral("Auto offset"), this);
    root->addWidget(cbAutoOffset);
    rgAutoOffset = new QGroupBox(QStringLiteral("Auto offset"), this);
    auto* gl = new QVBoxLayout(rgAutoOffset);
    rbLabel = new QRadioButton(QStringLiteral("First free label"), rgAutoOffset);
    rbLine = new QRadioButton(QStringLiteral("First free line"), rgAutoOffset);
    rbPage = new QRadioButton(QStringLiteral("First free page"), rgAutoOffset);
    gl->addWidget(rbLabel);
    gl->addWidget(rbLine);
    gl->addWidget(rbPage);
    rbLabel->setChecked(true);
    root->addWidget(rgAutoOffset);

    auto* row = new QHBoxLayout;
    EditStart = numberEdit(this);
    EditStart->setText(QStringLiteral("1"));
    auto* l = new plat::Label(QStringLiteral("Start at label:"), this);
    l->SetFocusControl(EditStart);
    row->addWidget(l);
    row->addWidget(EditStart);
    row->addStretch();
    root->addLayout(row);
    AddOkCancelRow(*root, nullptr, btnOK, btnCancel, EditingOkCancel(QStringLiteral("&Ok")));
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(cbAutoOffset, &QCheckBox::clicked, this, [this] { autoOffsetClicked(); });
}

void TFormStartPos::SetListName(const QString& name)
{
    lblName->setText(name);
}

// Copies the tick into AutoOffset and enables the three target choices only while it is set. The
// start edit stays usable either way.
void TFormStartPos::autoOffsetClicked()
{
    AutoOffset = cbAutoOffset->isChecked();
    for (QRadioButton* b : {rbLabel, rbLine, rbPage})
        b->setEnabled(AutoOffset);
}

void TFormStartPos::DoShow()
{
    // Offset is zero-based and the edit one-based, so Offset 4 shows as 5. The sum is made in 64
    // bits because adding 1 to the largest int32_t would overflow.
    EditStart->setText(QString::number(int64_t(Offset) + 1));
    cbAutoOffset->setChecked(AutoOffset);
    (OffsetTo == OS_Line ? rbLine : OffsetTo == OS_Page ? rbPage : rbLabel)->setChecked(true);
    // setChecked does not emit clicked, so the enabled state of the radio buttons has to be
    // brought in line by hand.
    autoOffsetClicked();
    TBaseForm::DoShow();
    // Centred on the screen, not on the owner.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    EditStart->setFocus();
    EditStart->selectAll();
}

// Parses the start before storing anything, so a refused number leaves Offset and OffsetTo as they
// were. A signed number is allowed: 1 gives Offset 0, and 0 gives -1.
bool TFormStartPos::CloseQuery()
{
    if (GetModalResult() != plat::mrOk)
        return true;
    int32_t start = 0;
    // Offset is start - 1: the lowest int has no label before it.
    if (!readWhole(EditStart->text(), true, start) || start == INT32_MIN) {
        refuseNumber(EditStart->text(), windowTitle());
        EditStart->setText(QString::number(int64_t(Offset) + 1));
        return false;
    }
    Offset = start - 1;
    AutoOffset = cbAutoOffset->isChecked();
    OffsetTo = rbLine->isChecked() ? OS_Line : rbPage->isChecked() ? OS_Page : OS_Label;
    return true;
}

// ---- List length ----

TFormListLength::TFormListLength(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("FormListLength"));
    setWindowTitle(QStringLiteral("List length"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    cbAutomatic = new QCheckBox(this);
    EditLength = numberEdit(this);
    EditLength->setText(QStringLiteral("1"));
    auto* la = new plat::Label(QStringLiteral("Automatic:"), this);
    la->SetFocusControl(cbAutomatic);
    auto* ll = new plat::Label(QStringLiteral("List length:"), this);
    ll->SetFocusControl(EditLength);
    grid->addWidget(la, 0, 0);
    grid->addWidget(ll, 0, 1);
    grid->addWidget(cbAutomatic, 1, 0);
    grid->addWidget(EditLength, 1, 1);
    root->addLayout(grid);
    // "&Cancel" comes first here, "&Ok" stays the default.
    auto* buttons = new QHBoxLayout;
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), this);
    btnCancel->setFixedSize(96, 30);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnCancel->SetImageIndex(29);
    btnOK = new plat::Button(QStringLiteral("&Ok"), this);
    btnOK->setFixedSize(96, 30);
    btnOK->SetModalResult(plat::mrOk);
    btnOK->setDefault(true);
    btnOK->SetImageIndex(34);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    root->addLayout(buttons);
}

void TFormListLength::DoShow()
{
    EditLength->setText(QString::number(Volume));
    cbAutomatic->setChecked(AutoVolume);
    TBaseForm::DoShow();
    EditLength->setFocus();
    EditLength->selectAll();
}

// The length must parse even when the automatic box is ticked, and AutoVolume is taken over only
// after it has. The sign is allowed here, unlike in the step and repeat dialog.
bool TFormListLength::CloseQuery()
{
    if (GetModalResult() != plat::mrOk)
        return true;
    if (!readWhole(EditLength->text(), true, Volume)) {
        refuseNumber(EditLength->text(), windowTitle());
        EditLength->setText(QString::number(Volume));
        return false;
    }
    AutoVolume = cbAutomatic->isChecked();
    return true;
}

bool AskListName(QString& name, const QString& question,
                 const std::function<TListNameKind(const QString& name)>& kindOf, bool renaming)
{
    const QString prompt = renaming ? QStringLiteral("Enter new name") : QStringLiteral("Enter new list name");
    const QString title = renaming ? QStringLiteral("Rename list") : QStringLiteral("New list name");
    for (;;) {
        QString typed;
        if (!InputRequired(typed, prompt, title, title, name))
            return false;
        // An empty name would make a list nobody can pick again.
        if (typed.trimmed().isEmpty())
            return false;
        // Stored before the name is judged, so the next round proposes what was just typed. It
        // also means name may have changed when the function returns false; use it only after
        // true.
        name = typed;
        switch (kindOf(name)) {
        case TListNameKind::lnFree:
            return true;
        case TListNameKind::lnRefused:
            // Goes on with the loop, not the switch, and so asks again without the question about
            // an existing list.
            continue;
        // Leaves only the switch, to reach the question below.
        case TListNameKind::lnExisting:
            break;
        }
        // Yes accepts the existing name, No falls through to another round, and any other answer
        // cancels.
        const int r =
            RetryYesNoCancel(QStringLiteral("A list called '") + name + QStringLiteral("' already exists.\r\n") + question);
        if (r == plat::mrYes)
            return true;
        if (r != plat::mrNo)
            return false;
    }
}

QString AskSortCode()
{
    TFormSORT* dlg = FormSORT();
    return dlg->ShowModal() == plat::mrOk ? dlg->SortCode() : QString();
}

// An empty vector is refused first because back() needs an element. Lists with steps 2 and 5 open
// the dialog on 5, and OK gives both lists the same step and repeat, even where the user changed
// nothing.
bool EditStepRepeat(const std::vector<TListController*>& lists)
{
    if (lists.empty())
        return false;
    TFormSTEPRPT* dlg = FormSTEPRPT();
    dlg->STEPVALUE = lists.back()->FStepValue;
    dlg->REPEATVALUE = lists.back()->FRepeatValue;
    if (dlg->ShowModal() != plat::mrOk)
        return false;
    for (TListController* l : lists) {
        l->SetStepValue(dlg->STEPVALUE);
        l->SetRepeatValue(dlg->REPEATVALUE);
    }
    return true;
}

// The dialogs are made without an owner, so no parent widget deletes them; FreeListManDialogs
// does.
TFormSORT* FormSORT()
{
    if (!g_sort)
        g_sort = new TFormSORT(nullptr);
    return g_sort.data();
}

TFormSTEPRPT* FormSTEPRPT()
{
    if (!g_stepRpt)
        g_stepRpt = new TFormSTEPRPT(nullptr);
    return g_stepRpt.data();
}

TFormStartPos* FormStartPos()
{
    if (!g_startPos)
        g_startPos = new TFormStartPos(nullptr);
    return g_startPos.data();
}

TFormListLength* FormListLength()
{
    if (!g_listLength)
        g_listLength = new TFormListLength(nullptr);
    return g_listLength.data();
}

// Deleting a null pointer does nothing, so dialogs that were never opened need no test, and a
// second call is harmless. Pointers obtained earlier from the accessors dangle afterwards, while a
// new accessor call makes a fresh dialog.
void FreeListManDialogs()
{
    delete g_sort.data();
    delete g_stepRpt.data();
    delete g_startPos.data();
    delete g_listLength.data();
}
