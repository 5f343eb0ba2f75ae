#include "shell/EditDetails.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "shell/DialogButtons.h"
#include "foundation/Features.h"
#include "platform/rtl/DateTime.h"
#include "shell/Main.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

TFormEditDetails::TFormEditDetails(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("FormEditDetails"));
    setWindowTitle(QStringLiteral("Job notes editor"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewHeaderLabel(this, QStringLiteral("Job Notes")));
    auto* form = new QFormLayout;
    EditUserName = new QLineEdit(this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditUserRef = new QLineEdit(this);
    EditUserRef->setObjectName(QStringLiteral("EditUserRef"));
    MemoJobNotes = new QPlainTextEdit(this);
    MemoJobNotes->setObjectName(QStringLiteral("MemoJobNotes"));
    MemoJobNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoJobNotes->setTabChangesFocus(true);
    form->addRow(QStringLiteral("&Name:"), EditUserName);
    form->addRow(QStringLiteral("&Ref:"), EditUserRef);
    form->addRow(QStringLiteral("&Job notes:"), MemoJobNotes);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnSkip = NewCancelButton(this, "btnSkip", QStringLiteral("&Skip"));
    btnSave = NewOkButton(this, QStringLiteral("&Save notes"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    buttons->addWidget(btnSkip);
    buttons->addWidget(btnSave);
    layout->addLayout(buttons);
    resize(420, 360);
}

void TFormEditDetails::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    // A locked job received from another user is read, not changed.
    btnSave->setEnabled(!HasFeature(swVuvizerod));
    (btnSave->isEnabled() ? static_cast<QWidget*>(btnSave) : btnSkip)->setFocus();
}

TFormEditDetails& FormEditDetails()
{
    static QPointer<TFormEditDetails> window;
    if (!window)
        window = new TFormEditDetails;
    return *window;
}

void RunJobNotes(TformMain& main, bool byMain)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->JobInfo)
        return;
    TJobInfo& info = *job->JobInfo;
    TFormEditDetails& w = FormEditDetails();
    const bool templateMode = main.GetTemplateMode();
    w.MemoJobNotes->setReadOnly(templateMode);
    QStringList lines = info.Notes;
    if (!lines.isEmpty())
        lines << QStringLiteral(" --->") << plat::FormatDateTime(QStringLiteral("c"), plat::Now());
    w.MemoJobNotes->setPlainText(lines.join(QLatin1Char('\n')));
    w.EditUserName->setText(info.FUserName);
    w.EditUserRef->setText(info.FUserRef);
    w.btnSkip->setText(byMain ? QStringLiteral("S&kip") : QStringLiteral("&Skip"));
    if (w.ShowModal() != plat::mrOk)
        return;
    if (templateMode) {
        job->SetTemplateSetAltered(true);
    } else {
        const QString text = w.MemoJobNotes->toPlainText();
        info.Notes = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        info.FUserName = w.EditUserName->text();
        info.FUserRef = w.EditUserRef->text();
        job->SetAltered(true);
    }
    main.UpdateStatusBarMain();
}
