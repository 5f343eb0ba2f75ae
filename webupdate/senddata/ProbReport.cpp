/*
 * Collects a comment for one of three kinds of report and delivers it through the send-data window
 * this class extends. DoContact sets the mode and heading, shows the window and reports whether it
 * closed with OK. Mail and file delivery take their text from TextBody, which tidies the memo and,
 * in problem mode, appends the error log; web delivery posts the memo itself through SubmitData. A
 * successful delivery clears the memo and the fixed message.
 */
#include "webupdate/senddata/ProbReport.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FieldDefs.h"
#include "foundation/regutils.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

TfrmProbReport::TfrmProbReport(QWidget* parent) : TfrmSendData(parent)
{
    setObjectName(QStringLiteral("frmProbReport"));
    setWindowTitle(QStringLiteral("Feedback/Support"));
    auto* v = new QVBoxLayout(pnlData);
    v->setContentsMargins(0, 0, 0, 0);
    lblFixedMessage = new QLabel(pnlData);
    lblFixedMessage->setObjectName(QStringLiteral("lblFixedMessage"));
    lblFixedMessage->setWordWrap(true);
    v->addWidget(lblFixedMessage);
    mmoComment = AddCommentMemo(160);
    // The actions go through this window's own completion.
    for (QAction* a : {actEmail, actHDDSave, actSubmit}) {
        // The base constructor has already tied these actions to its own btnDoneClick, which is
        // not virtual. Without the disconnect one click would run both handlers and deliver twice.
        a->disconnect(this);
        const int method = a->data().toInt();
        connect(a, &QAction::triggered, this, [this, method] { btnDoneClick(method); });
    }
    FitFixedMessage();
}

TfrmProbReport::~TfrmProbReport() = default;

QStringList TfrmProbReport::PromptLines()
{
    return {QStringLiteral("Add a comment or additional information. "),
            QStringLiteral("Your error log will be attached to the final "), QStringLiteral("problem report")};
}

QString TfrmProbReport::Text() const
{
    return mmoComment->toPlainText();
}

void TfrmProbReport::SetText(const QString& text)
{
    mmoComment->setPlainText(text);
}

void TfrmProbReport::SetMessage(const QString& msg)
{
    lblFixedMessage->setText(msg);
    FitFixedMessage();
}

void TfrmProbReport::FitFixedMessage()
{
    if (lblFixedMessage->text().isEmpty()) {
        lblFixedMessage->setFixedHeight(0);
        lblFixedMessage->hide();
    } else {
        lblFixedMessage->show();
        lblFixedMessage->setFixedHeight(lblFixedMessage->heightForWidth(std::max(mmoComment->minimumWidth(), 200)));
    }
}

bool TfrmProbReport::DoContact(sdMode runMode)
{
    SetMode(runMode);
    // SaveName and the mail subject read the heading, so it must be in place before ShowModal lets
    // the user deliver, and is put back afterwards.
    const QString kept = lblHeader->text();
    switch (runMode) {
    case sdProblem: lblHeader->setText(QStringLiteral("Problem report")); break;
    case sdFeedBack: lblHeader->setText(QStringLiteral("Software/Label feedback")); break;
    case sdSupport: lblHeader->setText(QStringLiteral("Support request")); break;
    }
    mmoComment->moveCursor(QTextCursor::End);
    const int result = ShowModal();
    lblHeader->setText(kept);
    return result == plat::mrOk;
}

void TfrmProbReport::DoShow()
{
    // Calls past TfrmSendData::DoShow, which would run the base FormShow, since FormShow is not
    // virtual.
    TBaseForm::DoShow();
    FormShow();
}

void TfrmProbReport::FormShow()
{
    TfrmSendData::FormShow();
    if (mmoComment->toPlainText().isEmpty() && FMode == sdProblem)
        mmoComment->setPlainText(PromptLines().join(QLatin1Char('\n')));
    FitFixedMessage();
    FitHeight();
}

void TfrmProbReport::btnDoneClick(int method)
{
    TfrmSendData::btnDoneClick(method);
    if (FSaved) {
        SetMessage(QString());
        // Delivered: the next report starts afresh.
        mmoComment->clear();
    }
}

QString TfrmProbReport::TextBody()
{
    QString text = QStringLiteral("FAO Orlenby")
                   + (FMode == sdFeedBack ? QStringLiteral(" Software/Label Feedback") : QStringLiteral(" Technical Support"))
                   + QStringLiteral("\r\n") + SaveName() + QStringLiteral("\r\n\r\n");

    // The prompts go from the memo itself, then the blank lines around the text.
    QStringList lines = mmoComment->toPlainText().split(QLatin1Char('\n'));
    if (mmoComment->toPlainText().isEmpty())
        lines.clear();
    const auto dropLeadingBlanks = [&lines] {
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
    };
    // Blank lines before the prompts do not keep them in.
    dropLeadingBlanks();
    // Prompts are matched in order against the current first line, trailing spaces included. An
    // untouched memo loses the three lines; if the user edited the first one, it blocks the
    // comparison and the other two stay as well.
    for (const QString& prompt : PromptLines())
        if (!lines.isEmpty() && lines.first() == prompt)
            lines.removeFirst();
    dropLeadingBlanks();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // The tidied text goes back into the memo, so composing the body changes what the user sees.
    // Attach composes it again after SendByMail has done so, and then starts from this text.
    mmoComment->setPlainText(lines.join(QLatin1Char('\n')));
    if (!lines.isEmpty())
        text += QStringLiteral("Comments: ") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");

    if (FMode == sdProblem) {
        text += QString(50, QLatin1Char('-')) + QStringLiteral("\r\n");
        // No log yet means nothing went wrong to report; one that cannot be
        // read fails the report.
        QFile log(ErrorLogFileName());
        if (log.exists()) {
            if (!log.open(QIODevice::ReadOnly)) {
                FComposeError = log.fileName() + QStringLiteral("\r\n") + log.errorString();
                return QString();
            }
            const QString all = QString::fromUtf8(log.readAll());
            QStringList logLines = all.split(QLatin1Char('\n'));
            // A log of "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece; the piece goes
            // here and the carriage returns below, so each row ends in one CR LF.
            if (!logLines.isEmpty() && logLines.last().isEmpty())
                logLines.removeLast();
            for (QString l : logLines) {
                if (l.endsWith(QLatin1Char('\r')))
                    l.chop(1);
                text += l + QStringLiteral("\r\n");
            }
        }
    }
    return text;
}

QString TfrmProbReport::Attach()
{
    const QString body = TextBody();
    // A composed body is never empty because it starts with the addressee line, so empty means the
    // log could not be read.
    if (body.isEmpty())
        return QString();
    // A "/" in the header ("Software/Label feedback") cannot be part of a name.
    QString name = SaveName();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString folder = GetUserDataFolder() + QStringLiteral("Reports");
    const QString path = folder + QLatin1Char('/') + name;
    if (!QDir().mkpath(folder) || !WriteBodyFile(path, body))
        return QString();
    return path;
}

bool TfrmProbReport::SubmitData()
{
    const QString fixed = lblFixedMessage->text();
    const QString before = mmoComment->toPlainText();
    // The web post gathers input controls, not labels, so the fixed message travels as the first
    // lines of the memo. With message "M" and comment "x" the post carries Comment1 = M, Comment2
    // = x and Comment = 2; the memo is then restored.
    if (!fixed.isEmpty())
        mmoComment->setPlainText(before.isEmpty() ? fixed : fixed + QLatin1Char('\n') + before);
    lblFixedMessage->setEnabled(false);
    const bool ok = TfrmSendData::SubmitData();
    if (!fixed.isEmpty())
        mmoComment->setPlainText(before);
    lblFixedMessage->setEnabled(true);
    if (ok)
        ShowInfo(QStringLiteral("Your information was submitted sucessfully"));
    return ok;
}
