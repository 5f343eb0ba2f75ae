/*
 * Collects the settings for three related tasks in one dialog, with the current tab deciding which
 * fields are shown and what Find requires. Execute is the whole round trip: it loads the caller's
 * values through the setters, runs the dialog, and reads them back through the getters. The tab
 * index is itself the result value, so Result() drives both the layout and the enabling of Find.
 * While the dialog is visible a timer rechecks the input, which spares the fields their own change
 * handlers.
 */
#include "import/ui/frmXLSFindReplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmXLSFindReplace::TfrmXLSFindReplace(QWidget* aOwner) : TfrmXLSBaseDialog(aOwner)
{
    setObjectName(QStringLiteral("frmXLSFindReplace"));
    setWindowTitle(QStringLiteral("Search & Replace"));
    auto* root = NewRootLayout();
    auto* header = new QHBoxLayout(pnlHeader);
    auto* icon = new QLabel(pnlHeader);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(24, 24));
    lblHeader = NewHeaderLabel(QStringLiteral("Select or unselect cells based on search string or range"), 0);
    header->addWidget(icon);
    header->addWidget(lblHeader, 1);
    pnlHeader->setMinimumHeight(40);

    tabMode = new QTabBar(this);
    // The tabs must be added in the order of the values of TFindSelectReplace, because Result()
    // and SetResult() convert between index and value with a plain cast.
    tabMode->addTab(QStringLiteral("Find data in cells"));
    tabMode->addTab(QStringLiteral("Find && replace data in cells"));
    tabMode->addTab(QStringLiteral("Select a range of cells"));
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(8, 4, 8, 0);
    tabs->addWidget(tabMode);
    tabs->addStretch();
    root->addLayout(tabs);

    auto* body = new QGridLayout;
    body->setContentsMargins(12, 8, 12, 8);
    lblFindWhat = new QLabel(QStringLiteral("Find what:"));
    edtFindWhat = new QLineEdit;
    edtFindWhat->setPlaceholderText(QStringLiteral("Enter text to search worksheet cells"));
    lblReplaceWith = new QLabel(QStringLiteral("Replace with"));
    edtReplaceWith = new QLineEdit;
    body->addWidget(lblFindWhat, 0, 0);
    body->addWidget(edtFindWhat, 0, 1, 1, 2);
    body->addWidget(lblReplaceWith, 1, 0);
    body->addWidget(edtReplaceWith, 1, 1, 1, 2);

    grpHowToFind = new QGroupBox(QStringLiteral("How to find?"));
    auto* how = new QVBoxLayout(grpHowToFind);
    rbExact = new QRadioButton(QStringLiteral("Exact Match"));
    rbContains = new QRadioButton(QStringLiteral("Contains"));
    rbPartial = new QRadioButton(QStringLiteral("Partial Match"));
    chkStartsWith = new QCheckBox(QStringLiteral("Starts with"));
    chkEndsWith = new QCheckBox(QStringLiteral("Ends with"));
    // Radio buttons exclude one another within the same parent, so the three group boxes keep
    // three independent choices without a button group.
    rbContains->setChecked(true);
    chkStartsWith->setEnabled(false);
    chkEndsWith->setEnabled(false);
    how->addWidget(rbExact);
    how->addWidget(rbContains);
    how->addWidget(rbPartial);
    auto* partial = new QHBoxLayout;
    partial->setContentsMargins(20, 0, 0, 0);
    partial->addWidget(chkStartsWith);
    partial->addWidget(chkEndsWith);
    how->addLayout(partial);
    body->addWidget(grpHowToFind, 2, 0, 2, 1);

    grpWhereToLook = new QGroupBox(QStringLiteral("Where to look"));
    auto* where = new QVBoxLayout(grpWhereToLook);
    rbCurrentSheet = new QRadioButton(QStringLiteral("Current Sheet"));
    rbAllSheets = new QRadioButton(QStringLiteral("All Sheets"));
    rbCurrentSheet->setChecked(true);
    where->addWidget(rbCurrentSheet);
    where->addWidget(rbAllSheets);
    body->addWidget(grpWhereToLook, 2, 1);

    grpWhatToDo = new QGroupBox(QStringLiteral("What to do with found cells"));
    auto* what = new QVBoxLayout(grpWhatToDo);
    rbSelect = new QRadioButton(QStringLiteral("Select cells for output"));
    rbInterleave = new QRadioButton(QStringLiteral("Select as interleave output cell"));
    rbUnselect = new QRadioButton(QStringLiteral("De-select any selected cell"));
    rbSelect->setChecked(true);
    what->addWidget(rbSelect);
    what->addWidget(rbInterleave);
    what->addWidget(rbUnselect);
    body->addWidget(grpWhatToDo, 2, 2, 2, 1);

    frameRange = new TframeXLSRangeEdit;
    body->addWidget(frameRange, 4, 0, 1, 3);
    root->addLayout(body);

    btnFind = NewDialogButton(QStringLiteral("Find"), plat::mrOk);
    btnClose = NewDialogButton(QStringLiteral("Close"), plat::mrCancel);
    AddButtonRow(root, {btnFind, btnClose});

    // Polling covers the text fields and the range frame alike; Find follows an edit within about
    // 100 ms. The timer is started in showEvent, not here.
    tmrEnable = new QTimer(this);
    tmrEnable->setInterval(100);
    connect(tmrEnable, &QTimer::timeout, this, [this] { UpdateFindEnabled(); });
    // This must stay below the creation of the widgets. Adding the first tab already emits
    // currentChanged, and ApplyLayout would then use fields that have not been set yet.
    connect(tabMode, &QTabBar::currentChanged, this, [this] {
        ApplyLayout();
        if (Result() == fsrSelectRange)
            frameRange->InitFocus();
    });
    // The clicked signal comes from the user and not from setChecked, so SetFindOption has to
    // enable the two partial boxes itself.
    for (QRadioButton* rb : {rbExact, rbContains, rbPartial})
        connect(rb, &QRadioButton::clicked, this, [this] { FindOptionClicked(); });
    ApplyLayout();
}

void TfrmXLSFindReplace::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
}

// Shows what the current tab needs: the replace tab has no choice of what to do with found cells,
// and the range tab keeps that choice but drops text, match and scope. Find is updated at once, so
// it does not show the previous tab's state until the next timer tick.
void TfrmXLSFindReplace::ApplyLayout()
{
    const TFindSelectReplace r = Result();
    const bool find = r == fsrFindSelect, replace = r == fsrFindReplace, range = r == fsrSelectRange;
    lblFindWhat->setVisible(!range);
    edtFindWhat->setVisible(!range);
    lblReplaceWith->setVisible(replace);
    edtReplaceWith->setVisible(replace);
    grpWhatToDo->setVisible(find || range);
    grpHowToFind->setVisible(!range);
    grpWhereToLook->setVisible(!range);
    frameRange->setVisible(range);
    UpdateFindEnabled();
}

void TfrmXLSFindReplace::UpdateFindEnabled()
{
    switch (Result()) {
    case fsrFindSelect: btnFind->setEnabled(!edtFindWhat->text().isEmpty()); break;
    // Both texts are required, so replacing with an empty text cannot be started from here.
    case fsrFindReplace: btnFind->setEnabled(!edtFindWhat->text().isEmpty() && !edtReplaceWith->text().isEmpty()); break;
    case fsrSelectRange: btnFind->setEnabled(frameRange->IsValid()); break;
    }
}

void TfrmXLSFindReplace::showEvent(QShowEvent* e)
{
    TfrmXLSBaseDialog::showEvent(e);
    ApplyLayout();
    tmrEnable->start();
}

void TfrmXLSFindReplace::hideEvent(QHideEvent* e)
{
    // The counterpart of the start in showEvent: a hidden dialog does no polling.
    tmrEnable->stop();
    TfrmXLSBaseDialog::hideEvent(e);
}

void TfrmXLSFindReplace::FindOptionClicked()
{
    const bool partial = rbPartial->isChecked();
    chkStartsWith->setEnabled(partial);
    chkEndsWith->setEnabled(partial);
    // A partial match needs a side, so choosing it with both boxes clear ticks "Starts with". On
    // leaving it the ticks stay, merely disabled, and come back when it is chosen again.
    if (partial && !chkStartsWith->isChecked() && !chkEndsWith->isChecked())
        chkStartsWith->setChecked(true);
}

QString TfrmXLSFindReplace::FindWhat() const { return edtFindWhat->text(); }
void TfrmXLSFindReplace::SetFindWhat(const QString& v) { edtFindWhat->setText(v); }
QString TfrmXLSFindReplace::ReplaceWith() const { return edtReplaceWith->text(); }
void TfrmXLSFindReplace::SetReplaceWith(const QString& v) { edtReplaceWith->setText(v); }

TCellMatchOptions TfrmXLSFindReplace::FindOption() const
{
    TCellMatchOptions o;
    if (rbExact->isChecked())
        o += cmoExact;
    else if (rbContains->isChecked())
        o += cmoContains;
    else if (rbPartial->isChecked()) {
        // The two boxes count just under Partial Match; ticks left over from an earlier choice are
        // ignored otherwise. Both together give a set of two options.
        if (chkStartsWith->isChecked())
            o += cmoStartsWith;
        if (chkEndsWith->isChecked())
            o += cmoEndsWith;
    }
    // The user can clear both boxes after choosing Partial Match; the empty set then becomes an
    // exact match, so the caller never gets an empty one.
    return o.empty() ? TCellMatchOptions{cmoExact} : o;
}

void TfrmXLSFindReplace::SetFindOption(TCellMatchOptions v)
{
    // In this order; a ticked button clears the others.
    if (v.contains(cmoExact))
        rbExact->setChecked(true);
    if (v.contains(cmoContains))
        rbContains->setChecked(true);
    // Coming last, a partial option wins: for cmoExact with cmoStartsWith, Partial Match ends up
    // checked and FindOption() returns cmoStartsWith alone. An empty set leaves the checked radio
    // button as it was and clears both boxes.
    if (v.contains(cmoStartsWith) || v.contains(cmoEndsWith))
        rbPartial->setChecked(true);
    chkStartsWith->setChecked(v.contains(cmoStartsWith));
    chkEndsWith->setChecked(v.contains(cmoEndsWith));
    chkStartsWith->setEnabled(rbPartial->isChecked());
    chkEndsWith->setEnabled(rbPartial->isChecked());
}

TWorksheetScope TfrmXLSFindReplace::Scope() const
{
    return rbAllSheets->isChecked() ? coAllSheets : coCurrentSheet;
}

void TfrmXLSFindReplace::SetScope(TWorksheetScope v)
{
    (v == coAllSheets ? rbAllSheets : rbCurrentSheet)->setChecked(true);
}

TFindSelectionOption TfrmXLSFindReplace::SelectionOption() const
{
    if (rbInterleave->isChecked())
        return csoInterleaved;
    if (rbUnselect->isChecked())
        return csoUnselect;
    return csoSelected;
}

void TfrmXLSFindReplace::SetSelectionOption(TFindSelectionOption v)
{
    (v == csoInterleaved ? rbInterleave : v == csoUnselect ? rbUnselect : rbSelect)->setChecked(true);
}

TFindSelectReplace TfrmXLSFindReplace::Result() const
{
    // A tab bar without a current tab reports -1, which is taken as the first tab.
    return TFindSelectReplace(std::max(tabMode->currentIndex(), 0));
}

void TfrmXLSFindReplace::SetResult(TFindSelectReplace v)
{
    tabMode->setCurrentIndex(int(v));
    // Setting the index that is already current emits no signal, so the layout is applied here for
    // that case.
    ApplyLayout();
}

bool TfrmXLSFindReplace::Execute(QWidget* aOwner, QString& FindWhat, QString& ReplaceWith, TCellMatchOptions& aFindOption,
                                 TWorksheetScope& aScope, TFindSelectionOption& aSelectionOption,
                                 TFindSelectReplace& aResult, TCellRange& aRange)
{
    TfrmXLSFindReplace dlg(aOwner);
    // The frame edits a copy: a cancelled dialog leaves the caller's range alone.
    TCellRange range = aRange;
    dlg.SetFindWhat(FindWhat);
    dlg.SetReplaceWith(ReplaceWith);
    dlg.SetFindOption(aFindOption);
    dlg.SetScope(aScope);
    dlg.SetSelectionOption(aSelectionOption);
    // The frame gets the address of the local copy, so that variable has to live as long as the
    // dialog is in use. It is set before SetResult because switching to the range tab already asks
    // the frame for focus and validity.
    dlg.SetRange(&range);
    dlg.SetResult(aResult);
    if (dlg.ShowModal() != plat::mrOk)
        return false;
    FindWhat = dlg.FindWhat();
    ReplaceWith = dlg.ReplaceWith();
    aFindOption = dlg.FindOption();
    aScope = dlg.Scope();
    aSelectionOption = dlg.SelectionOption();
    aResult = dlg.Result();
    aRange = *dlg.Range();
    return true;
}
