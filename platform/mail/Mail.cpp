/*
 * Hands a mail message to a command-line mail program or, when a record file is configured,
 * appends the call to that file and runs nothing. SendMail builds the arguments first, then
 * chooses between the two routes. The program name and record path are process-wide settings
 * behind one mutex; their getters return copies, so no lock is held while the program runs.
 */
#include "platform/mail/Mail.h"

#include "platform/shell/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>

namespace plat {

namespace {

QMutex g_mailMutex;
QString g_program = QStringLiteral("xdg-email");
QString g_recordFile;
bool g_recordSet = false;

// A path set in code wins over the environment variable, which is read afresh on each call.
QString recordFile()
{
    QMutexLocker l(&g_mailMutex);
    return g_recordSet ? g_recordFile : qEnvironmentVariable("QV_MAIL_RECORD");
}

} // namespace

QStringList MailArguments(const MailMessage& m)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!m.Subject.isEmpty())
        args << QStringLiteral("--subject") << m.Subject;
    if (!m.Body.isEmpty())
        args << QStringLiteral("--body") << m.Body;
    if (!m.Attachment.isEmpty())
        args << QStringLiteral("--attach") << m.Attachment;
    if (!m.Cc.isEmpty())
        args << QStringLiteral("--cc") << m.Cc;
    // The recipient is a bare operand without an option name, so it goes last.
    if (!m.To.isEmpty())
        args << m.To;
    return args;
}

bool SendMail(const MailMessage& m)
{
    // xdg-email would read such a recipient as an option.
    if (m.To.startsWith(QLatin1Char('-')))
        return false;
    const QStringList args = MailArguments(m);
    const QString program = MailProgram();
    const QString record = recordFile();
    if (!record.isEmpty()) {
        QFile f(record);
        if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
            return false;
        // One compact object per line, such as
        // {"arguments":["--utf8","a@b"],"program":"xdg-email"}, so repeated calls stay separable.
        const QJsonObject call{{"program", program}, {"arguments", QJsonArray::fromStringList(args)}};
        return f.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n') > 0;
    }
    const ProcessResult r = RunProgramAndWait(QString(), program, args, 30000);
    return r.Started && r.Finished && r.ExitCode == 0;
}

bool MailProgramAvailable()
{
    // Recording starts no program, so none has to be installed.
    if (!recordFile().isEmpty())
        return true;
    const QString program = MailProgram();
    // A name with a slash is checked as a path; a bare name is searched for in PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void SetMailProgram(const QString& program)
{
    QMutexLocker l(&g_mailMutex);
    g_program = program.isEmpty() ? QStringLiteral("xdg-email") : program;
}

QString MailProgram()
{
    QMutexLocker l(&g_mailMutex);
    return g_program;
}

// An empty path does not force recording off: it hands the choice back to QV_MAIL_RECORD.
void SetMailRecordFile(const QString& path)
{
    QMutexLocker l(&g_mailMutex);
    g_recordFile = path;
    g_recordSet = !path.isEmpty();
}

} // namespace plat
