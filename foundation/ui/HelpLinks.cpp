/*
 * Passes links and mail to the platform layer. A menu link is opened directly when it is a web
 * address; otherwise it must name a file inside one of the two data folders, and a refusal is
 * logged. Both mail calls end in the one with Cc, which fills in an empty subject and logs the
 * fields before sending and the result after.
 */
#include "foundation/ui/HelpLinks.h"

#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "foundation/dump.h"
#include "platform/mail/Mail.h"
#include "platform/shell/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

bool isWebAddress(const QString& link)
{
    return link.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
}

} // namespace

bool OpenLink(const QString& link)
{
    if (link.isEmpty())
        return false;
    return plat::OpenDocument(link);
}

bool OpenMenuLink(const QString& link)
{
    if (link.isEmpty())
        return false;
    if (isWebAddress(link))
        return plat::OpenDocument(link);
    QString path = link;
    // If QUrl does not take the text as a local file, what follows the five characters of "file:"
    // is used as it stands.
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).isLocalFile() ? QUrl(path).toLocalFile() : path.mid(5);
    // Menu files can arrive by web update: a file they name is one of the
    // program's own, in its data folders, or it is not opened.
    QString file;
    // A relative path skips the loop, leaves file empty and is refused below.
    if (QDir::isAbsolutePath(path))
        for (const QString& base : {GetDataFolder(), GetUserDataFolder()}) {
            const QString root = QDir::cleanPath(base);
            // The path is cleaned first, so /data/a/../b is tested as /data/b.
            if (InsideFolder(root, QDir(root).relativeFilePath(QDir::cleanPath(path)), file) && QFileInfo(file).isFile())
                break;
            // A rejected candidate must not stay in file: after the loop, an empty name is what
            // means refused.
            file.clear();
        }
    const QFileInfo fi(file);
    // A desktop entry can start a program without being marked executable itself, so its suffix is
    // tested too.
    if (file.isEmpty() || fi.isExecutable() || fi.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        Dumper().Dump(QStringLiteral("Menu link refused"), link);
        return false;
    }
    return plat::OpenDocument(fi.absoluteFilePath());
}

QString DefaultMailSubject()
{
    const TProductInfo& p = ProductInfo();
    if (CurrentOEMVersion() == oemTormaque)
        return p.ApplicationTitle;
    return p.Company + QLatin1Char(' ') + p.ApplicationTitle;
}

bool SendMapiMail(const QString& recipient, const QString& subject, const QString& body, const QString& attachment)
{
    return SendMapiMailCc(recipient, subject, body, QString(), attachment);
}

bool SendMapiMailCc(const QString& recipient, const QString& subject, const QString& body, const QString& cc,
                    const QString& attachment)
{
    plat::MailMessage m;
    m.To = recipient;
    m.Subject = subject.isEmpty() ? DefaultMailSubject() : subject;
    m.Body = body;
    m.Cc = cc;
    m.Attachment = attachment;
    TDump& log = Dumper();
    log.Dump(QStringLiteral("MAPI - about to send"), QString());
    log.Dump(QStringLiteral("MapiMessage Subject"), m.Subject);
    log.Dump(QStringLiteral("MapiMessage NoteTxt"), m.Body);
    log.Dump(QStringLiteral("MapiMessage MsgType"), QString()); // no message class
    log.Dump(QStringLiteral("MapiMessage flFlags"), 0);
    // The Cc text counts as one recipient, however many addresses it holds.
    log.Dump(QStringLiteral("MapiMessage RecpCnt"), cc.isEmpty() ? 1 : 2);
    log.Dump(QStringLiteral("MapiMessage Recipient 1"), recipient + QStringLiteral(" SMTP:") + recipient);
    if (!cc.isEmpty())
        log.Dump(QStringLiteral("MapiMessage Recipient 2"), cc + QStringLiteral(" SMTP:") + cc);
    log.Dump(QStringLiteral("MapiMessage FileCnt"), attachment.isEmpty() ? 0 : 1);
    log.Dump(QStringLiteral("MapiSendMail Sending..."), QString());
    const bool sent = plat::SendMail(m);
    log.Dump(QStringLiteral("Result="), sent ? QStringLiteral("True") : QStringLiteral("False"));
    log.Dump(QStringLiteral("MapiSendMail Done"), QString());
    return sent;
}
