/*
 * Builds a small dialog that asks whether to create one selected item or all in the same sequence;
 * the choice is held by the two radio buttons, and the OK and Cancel buttons come from the shared
 * helper.
 */
#include "shell/OneOrAll.h"

#include "foundation/ui/DialogButtons.h"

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
    // Both buttons share the group box as parent, so Qt keeps them exclusive; all is preselected.
    RadioButtonALL->setChecked(true);
    inGroup->addWidget(RadioButtonONE);
    inGroup->addWidget(RadioButtonALL);
    layout->addWidget(group);
    layout->addLayout(NewOkCancelRow(this, btnOk, btnCancel));
}
