/*
 * Edits and prints the notes, user name and reference of the current job. RunJobNotes copies them
 * from the job into one shared window, runs it modally and copies them back when it closes with
 * OK; any other result leaves the job untouched. Printing works from the window's fields, so it
 * includes edits that are not saved yet.
 */
#include "shell/EditDetails.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/Features.h"
#include "platform/rtl/DateTime.h"
#include "foundation/ui/Confirm.h"
#include "printing/PrinterSetup.h"
#include "printing/pageprinter/PagePrinterSetup.h"
#include "shell/Main.h"
#include "foundation/ui/PleaseWait.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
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
    btnPrnt = new plat::Button(QStringLiteral("&Print notes"), this);
    btnPrnt->setObjectName(QStringLiteral("btnPrnt"));
    btnSave = NewOkButton(this, QStringLiteral("&Save notes"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    buttons->addWidget(btnSkip);
    buttons->addWidget(btnPrnt);
    buttons->addWidget(btnSave);
    connect(btnPrnt, &QPushButton::clicked, this, [this] { btnPrntClick(); });
    layout->addLayout(buttons);
    resize(420, 360);
}

// The window is reused, so the feature is asked again at each showing. The focus goes to the save
// button, or to the skip button when saving is disabled.
void TFormEditDetails::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    // A locked job received from another user is read, not changed.
    btnSave->setEnabled(!HasFeature(swVuvizerod));
    (btnSave->isEnabled() ? static_cast<QWidget*>(btnSave) : btnSkip)->setFocus();
}

bool TFormEditDetails::btnPrntClick()
{
    // The printer set-up comes first: if it is refused, or there is no main window, nothing has
    // been printed and no progress window has appeared.
    TformMain* main = formMain();
    if (!main || !main->PrinterSetup())
        return false;
    QPrinter& printer = CurrentPagePrinter();
    SetPrinterPageSetup(printer, false, 0, 0);
    const QStringList notes = MemoJobNotes->toPlainText().split(QLatin1Char('\n'));
    if (frmPleaseWait) {
        frmPleaseWait->SetMinValue(0);
        // One step for each note line plus seven fixed ones: two for each of the three label and
        // value pairs and one for the notes heading. Three note lines make 10. A change to the
        // tick calls below must be matched here. Empty notes still count as one line, because the
        // split then returns a single empty string.
        frmPleaseWait->SetMaxValue(int(notes.size()) + 7);
        frmPleaseWait->SetPosition(0);
        frmPleaseWait->Display(QStringLiteral("Printing all notes..."), QStringLiteral("Job Notes"));
    }
    // The progress window is optional, so its pointer is tested at each step.
    auto tick = [] {
        if (frmPleaseWait)
            frmPleaseWait->StepBy(1);
    };
    QTextDocument doc;
    QFont font(QStringLiteral("Arial"), 12);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    QTextCharFormat bold, regular;
    bold.setFontWeight(QFont::Bold);
    regular.setFontWeight(QFont::Normal);
    auto pair = [&](const QString& label, const QString& value) {
        c.insertText(label + QLatin1Char(' '), bold);
        tick();
        c.insertText(value, regular);
        c.insertBlock();
        tick();
    };
    pair(QStringLiteral("File name:"), main->JobFullFileName());
    pair(QStringLiteral("Name:"), EditUserName->text());
    pair(QStringLiteral("Ref:"), EditUserRef->text());
    c.insertText(QStringLiteral("Job notes:"), bold);
    c.insertBlock();
    tick();
    for (const QString& line : notes) {
        c.insertText(line, regular);
        c.insertBlock();
        tick();
    }
    printer.setDocName(QString());
    doc.print(&printer);
    if (frmPleaseWait)
        frmPleaseWait->hide();
    ShowInfo(QStringLiteral("All notes sent to printer."));
    return true;
}

// Made on first use and kept for later calls. The QPointer turns null if the window is destroyed,
// and the next call then makes a new one instead of returning a dangling reference.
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
    // The window may still hold the texts of an earlier run, so each field and the read-only state
    // are set again before it is shown.
    TFormEditDetails& w = FormEditDetails();
    const bool templateMode = main.GetTemplateMode();
    w.MemoJobNotes->setReadOnly(templateMode);
    // This is a copy: the marker and the time go into the window's text and reach the job only on
    // saving. A single note "Checked" is shown as three lines: "Checked", " --->" and the current
    // date and time. A job without notes starts with an empty memo.
    QStringList lines = info.Notes;
    if (!lines.isEmpty())
        lines << QStringLiteral(" --->") << plat::FormatDateTime(QStringLiteral("c"), plat::Now());
    w.MemoJobNotes->setPlainText(lines.join(QLatin1Char('\n')));
    w.EditUserName->setText(info.FUserName);
    w.EditUserRef->setText(info.FUserRef);
    w.btnSkip->setText(byMain ? QStringLiteral("S&kip") : QStringLiteral("&Skip"));
    if (w.ShowModal() != plat::mrOk)
        return;
    // While templates are edited the job's own fields are left as they are, and the template set
    // is marked as altered instead of the job.
    if (templateMode) {
        job->SetTemplateSetAltered(true);
    } else {
        const QString text = w.MemoJobNotes->toPlainText();
        // Splitting an empty text would give a list with one empty line. That would count as
        // existing notes and bring up the marker at the next opening, so an empty list is stored
        // instead.
        info.Notes = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        info.FUserName = w.EditUserName->text();
        info.FUserRef = w.EditUserRef->text();
        job->SetAltered(true);
    }
    main.UpdateStatusBarMain();
}
