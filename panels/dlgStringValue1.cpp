/*
 * Builds a modal dialog that asks for one line of text and hands it back. The constructor creates
 * the widgets first and then fills them through the same setters a caller can use later. After
 * ShowModal returns mrOk, the caller reads the typed text with StringValue, which comes back just
 * as it stands in the edit box.
 */
#include "panels/dlgStringValue1.h"

#include "foundation/ui/Confirm.h"
#include "foundation/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TdlgStringValue::TdlgStringValue(QWidget* AOwner, const QString& aHeader, const QString& aFieldCaption,
                                 const QString& aDefaultValue, const QString& aFormCaption)
    : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("dlgStringValue"));
    setWindowTitle(aFormCaption.isEmpty() ? ApplicationTitle() : aFormCaption);
    SaveInDesktop = false;
    setFixedSize(464, 157);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 10, 12, 10);
    root->setSpacing(6);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    // Plain text keeps Qt from reading a caption that looks like markup as rich text.
    lblHeader->setTextFormat(Qt::PlainText);
    QFont big = lblHeader->font();
    big.setPixelSize(15);
    lblHeader->setFont(big);
    root->addWidget(lblHeader);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setTextFormat(Qt::PlainText);
    root->addWidget(lblCaption);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    root->addWidget(edtValue);
    root->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    NewOkCancelButtons(this, btnOK, btnCancel,
                       {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"),
                        .okName = "btnOK"});
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    // Both buttons must exist by now; NewOkCancelButtons fills btnOK and btnCancel.
    setTabOrder(edtValue, btnOK);
    setTabOrder(btnOK, btnCancel);

    // The setters write straight into the widgets, so they run after the layout is built.
    SetHeader(aHeader);
    SetFieldCaption(aFieldCaption);
    SetStringValue(aDefaultValue);
    edtValue->setFocus();
}

QString TdlgStringValue::Header() const { return lblHeader->text(); }
void TdlgStringValue::SetHeader(const QString& v) { lblHeader->setText(v); }
QString TdlgStringValue::FieldCaption() const { return lblCaption->text(); }
void TdlgStringValue::SetFieldCaption(const QString& v) { lblCaption->setText(v); }
QString TdlgStringValue::StringValue() const { return edtValue->text(); }
void TdlgStringValue::SetStringValue(const QString& v)
{
    edtValue->setText(v);
    // With the whole text selected, the first key typed replaces the default, while Enter accepts
    // it.
    edtValue->selectAll();
}
