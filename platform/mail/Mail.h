#pragma once
// Handing a message to the user's mail client: xdg-email with recipient,
// subject, body and attachment as an argument list (never a shell string).
// The desktop's mail client shows the message; "sent" means xdg-email took
// it (exit code 0).
//
// A recording double replaces the client when the environment names a file
// in QV_MAIL_RECORD (or SetMailRecordFile does): each call appends one JSON
// line {"program": ..., "arguments": [...]} there and succeeds.
#include <QString>
#include <QStringList>

namespace plat {

struct MailMessage {
    QString To;
    QString Subject;
    QString Body;
    QString Attachment; // a file path, or empty
    QString Cc;         // a second recipient, or empty
};

// The arguments given to the mail program for the message.
QStringList MailArguments(const MailMessage& m);
// True when the mail client took the message; false for a recipient that
// begins with "-" (it would read as an option).
bool SendMail(const MailMessage& m);

// True when a mail client can be started: the program is found on PATH (or
// is a path to an executable), or the recording double is in use.
bool MailProgramAvailable();

// The program started ("xdg-email" by default; tests use one that fails).
void SetMailProgram(const QString& program);
QString MailProgram();
// The file of the recording double; empty leaves the choice to the
// environment's QV_MAIL_RECORD.
void SetMailRecordFile(const QString& path);

} // namespace plat
