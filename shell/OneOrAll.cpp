#include "shell/OneOrAll.h"

#include "foundation/ButtonImages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TFormONEORALL::TFormONEORALL(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("FormONEORALL"));
    setWindowTitle(QStringLiteral("Create option"));
    SaveInDesktop = false;
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Single template or all in sequence"), this);
    auto* inGroup = new QVBoxLayout(group);
    RadioButtonONE = new QRadioButton(QStringLiteral("Single item selected"), group);
    RadioButtonONE->setObjectName(QStringLiteral("RadioButtonONE"));
    RadioButtonALL = new QRadioButton(QStringLiteral("All in same sequence"), group);
    RadioButtonALL->setObjectName(QStringLiteral("RadioButtonALL"));
    RadioButtonALL->setChecked(true);
    inGroup->addWidget(RadioButtonONE);
    inGroup->addWidget(RadioButtonALL);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    btnOk = new plat::Button(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->SetModalResult(plat::mrOk);
    btnOk->setDefault(true);
    TBtnImageChanger::SetButtonGlyph(btnOk, 34);
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    TBtnImageChanger::SetButtonGlyph(btnCancel, 29);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}
