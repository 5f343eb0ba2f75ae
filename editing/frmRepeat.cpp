/*
 * Lays out a small dialog of fixed width whose controls hold the values themselves: Text, Num and
 * Add read them directly, and only the number of existing items is kept in a field. The caller
 * uses the setters, shows the form and reads the getters after OK. CloseQuery stands between the
 * OK button and the closing of the window and can keep it open.
 */
#include "editing/frmRepeat.h"

#include "foundation/ui/QzToggleButton.h"
#include "foundation/ui/dlgConfirm.h"
#include "foundation/ui/Confirm.h"
#include "platform/gdi/Font.h"
#include "foundation/ui/DialogButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmRepeat::TfrmRepeat(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("frmRepeat"));
    setWindowTitle(QStringLiteral("Repeating Text"));
    SaveInDesktop = false;
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    setFont(f);
    setFixedWidth(360);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pnlMain = new plat::Panel(this);
    auto* main = new QGridLayout(pnlMain);
    main->setContentsMargins(12, 12, 12, 6);
    edText = new QLineEdit(pnlMain);
    edText->setObjectName(QStringLiteral("edText"));
    spinRepeat = new QSpinBox(pnlMain);
    spinRepeat->setObjectName(QStringLiteral("spinRepeat"));
    // Keeps Num between 1 and 999, whatever is typed or set.
    spinRepeat->setRange(1, 999);
    spinRepeat->setValue(1);
    spinRepeat->setContextMenuPolicy(Qt::NoContextMenu);
    auto* lblText = new QLabel(QStringLiteral("&Text:"), pnlMain);
    lblText->setBuddy(edText);
    auto* lblRepeat = new QLabel(QStringLiteral("&Repeat:"), pnlMain);
    lblRepeat->setBuddy(spinRepeat);
    main->addWidget(lblText, 0, 0);
    main->addWidget(edText, 0, 1, 1, 2);
    main->addWidget(lblRepeat, 1, 0);
    main->addWidget(spinRepeat, 1, 1);
    main->addWidget(new QLabel(QStringLiteral("times"), pnlMain), 1, 2);
    main->setColumnStretch(2, 1);
    root->addWidget(pnlMain);

    pnlAdd = new plat::Panel(this);
    auto* add = new QHBoxLayout(pnlAdd);
    add->setContentsMargins(12, 2, 12, 6);
    selAddOn = new TQzToggleButton(pnlAdd);
    selAddOn->setObjectName(QStringLiteral("selAddOn"));
    selAddOn->setText(QStringLiteral("Add to Stream"));
    selAddOn->setFixedSize(110, 28);
    add->addWidget(selAddOn);
    add->addStretch();
    root->addWidget(pnlAdd);

    pnlButtons = new plat::Panel(this);
    pnlButtons->setFixedHeight(44);
    NewOkCancelButtons(pnlButtons, btnOK, btnCancel, {.okCaption = QStringLiteral("&OK"), .okName = nullptr, .cancelName = nullptr});
    btnOK->setGeometry(0, 6, 96, 30);
    btnCancel->setGeometry(120, 6, 96, 30);
    root->addWidget(pnlButtons);
    // The text and repeat boxes already come first, in the order they were made; the chain goes on
    // from there.
    setTabOrder(spinRepeat, selAddOn);
    setTabOrder(selAddOn, btnOK);
    setTabOrder(btnOK, btnCancel);
}

QString TfrmRepeat::Text() const
{
    return edText->text();
}

void TfrmRepeat::SetText(const QString& v)
{
    edText->setText(v);
}

int TfrmRepeat::Num() const
{
    return spinRepeat->value();
}

void TfrmRepeat::SetNum(int v)
{
    // A refused count leaves the former one in place, while one above the range is cut by the box:
    // SetNum(1500) gives 999.
    if (v > 0)
        spinRepeat->setValue(v);
}

bool TfrmRepeat::Add() const
{
    return selAddOn->Checked();
}

void TfrmRepeat::SetAdd(bool v)
{
    selAddOn->SetChecked(v);
}

void TfrmRepeat::SetTargetDataCount(int v)
{
    FTargetDataCount = v;
    // With the toggle on, CloseQuery does not ask about overwriting unless the user switches it
    // off. A count of 0 leaves the toggle as it is, so an earlier "on" stays.
    if (v > 0)
        SetAdd(true);
}

void TfrmRepeat::DoShow()
{
    pnlAdd->setVisible(true);
    TBaseForm::DoShow();
    // The buttons are spaced again at each show and, through resizeEvent, at each change of size.
    SpaceActionButtonsInPanel(pnlButtons);
    edText->setFocus();
}

void TfrmRepeat::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    SpaceActionButtonsInPanel(pnlButtons);
}

bool TfrmRepeat::CloseQuery()
{
    // Cancel and other ways of closing skip the checks, so an empty text never traps the user.
    if (GetModalResult() != plat::mrOk)
        return true;
    if (Text().isEmpty()) {
        ShowInfo(QStringLiteral("Please enter some text"), windowTitle(), ApplicationTitle());
        return false;
    }
    // With 12 existing items and the toggle off the question names 12; with the toggle on, or no
    // items, OK closes at once.
    if (FTargetDataCount > 0 && !Add()) {
        const int r = ConfirmDialog(this,
                                    QStringLiteral("This will overwrite %1 existing data items\r\n- This CANNOT be "
                                                   "UNDONE -\r\nContinue?")
                                        .arg(FTargetDataCount),
                                    windowTitle(), {mbYes, mbNo}, {}, mbNo, 2, ApplicationTitle());
        // Any other answer returns false, which keeps the dialog open with its values as typed.
        return r == plat::mrYes || r == plat::mrOk || r == plat::mrYesToAll || r == plat::mrAll;
    }
    return true;
}
