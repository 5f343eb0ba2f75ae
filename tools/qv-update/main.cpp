// qv-update: asks the update service for newer software and downloads it
// with the program's resumable transfer, keeping the pending downloads in
// the settings as the program does (a second download after an interrupted
// one resumes).
//
//   qv-update --service URL [--ca FILE] [--proxy URL] query --version V
//   qv-update --service URL [--ca FILE] [--proxy URL] download --version V --folder DIR
//
// query prints the entries the service listed, one a line: kind, file name,
// version, size and MD5, separated by tabs. download prints the names of
// the finished files. Exit status 0, or 1 with a one-line message on
// standard error.
#include "foundation/ProductInfo.h"
#include "webupdate/ConWebUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <cstdio>

namespace {

const char* const kUsage = "usage: qv-update --service URL [--ca FILE] [--proxy URL] "
                          "(query --version V | download --version V --folder DIR)";

int fail(const QString& why)
{
    std::fprintf(stderr, "qv-update: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// http://[user:password@]host:port, socks5://..., socks4://..., socks4a://...
bool proxyFromUrl(const QString& text, TConnectionSettings& s)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || url.port() < 1)
        return false;
    if (scheme == QLatin1String("http"))
        s.ProxyType = ptHttp;
    else if (scheme == QLatin1String("socks5"))
        s.ProxyType = ptSocks5;
    else if (scheme == QLatin1String("socks4"))
        s.ProxyType = ptSocks4;
    else if (scheme == QLatin1String("socks4a"))
        s.ProxyType = ptSocks4a;
    else
        return false;
    s.ProxyServer = url.host();
    s.ProxyPort = QString::number(url.port());
    s.ProxyAuth = !url.userName().isEmpty();
    s.ProxyUser = url.userName();
    s.ProxyPass = url.password();
    return true;
}

QString describeFailure(const TWebUpdate& t)
{
    if (t.QueryStatus() == 404 && t.HttpStatus() == 0)
        return QStringLiteral("the update service did not answer");
    return QStringLiteral("the update service answered %1").arg(t.QueryStatus());
}

// Qt's own warnings (a reply finishing twice on a refused TLS handshake)
// would add lines to the one-line failure message; the transfer logs what
// matters to its log.
void quietQtWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietQtWarnings);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString service, ca, proxy, command, version, folder;
    bool haveCa = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // An option is never taken for a value (a file or folder name).
        auto value = [&](QString& out) {
            if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
                return false;
            out = args.takeFirst();
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("%s\n", kUsage);
            return 0;
        }
        if (a == QLatin1String("--service"))
            ok = value(service);
        else if (a == QLatin1String("--ca"))
            ok = haveCa = value(ca);
        else if (a == QLatin1String("--proxy"))
            ok = value(proxy);
        else if (a == QLatin1String("--version"))
            ok = value(version);
        else if (a == QLatin1String("--folder"))
            ok = value(folder);
        else if ((a == QLatin1String("query") || a == QLatin1String("download")) && command.isEmpty())
            command = a;
        else
            return fail(QStringLiteral("unknown argument \"%1\"").arg(a));
        if (!ok)
            return fail(QStringLiteral("%1 needs a value").arg(a));
    }
    if (service.isEmpty() || command.isEmpty() || version.isEmpty())
        return fail(QString::fromLatin1(kUsage));
    if (command == QLatin1String("download")) {
        if (folder.isEmpty())
            return fail(QStringLiteral("download needs --folder DIR"));
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create the folder %1").arg(folder));
        TUpdateObject::SetDownloadFolder(QDir(folder).absolutePath());
    }

    // The version given is the one of the program this tool stands in for:
    // the pending downloads are weighed against it from the start (the
    // transfer prunes older ones when it is made).
    ProductInfo().FileVersion = version;
    TWebUpdate t;
    t.SetServerText(service);
    t.SetVer(version);
    if (haveCa)
        t.SetCAFile(ca);
    if (!proxy.isEmpty()) {
        TConnectionSettings s;
        if (!proxyFromUrl(proxy, s))
            return fail(QStringLiteral("the proxy must be http://, socks5://, socks4:// or socks4a://HOST:PORT"));
        t.SetProxy(s);
    }

    if (command == QLatin1String("query")) {
        if (!t.Query() && t.QueryStatus() > 200)
            return fail(describeFailure(t));
        for (const auto& e : t.Entries())
            std::printf("%s\t%s\t%s\t%lld\t%s\n", TUpdateObject::GetShortMode(e->GetMode()).toUtf8().constData(),
                        e->FileName().toUtf8().constData(), e->IDCode().toUtf8().constData(),
                        static_cast<long long>(e->Size()), e->MD5().toUtf8().constData());
        return 0;
    }

    t.Execute();
    if (t.QueryStatus() > 200)
        return fail(describeFailure(t));
    QStringList unfinished;
    for (const auto& e : t.Entries()) {
        if (e->Downloaded())
            std::printf("%s\n", e->FileName().toUtf8().constData());
        else
            unfinished << QStringLiteral("%1 (%2 of %3 bytes)").arg(e->FileName()).arg(e->Received()).arg(e->Size());
    }
    std::fflush(stdout);
    if (!unfinished.isEmpty())
        return fail(QStringLiteral("download incomplete: ") + unfinished.join(QStringLiteral(", ")));
    return 0;
}
