/*
 * Builds the connection settings from several sources and writes them back. Load overlays them in
 * order: a legacy ini file, when there is one, then the stored values, and each read passes the
 * value so far as its default, so a missing entry changes nothing. Numbers arrive as text and go
 * through readLevel, which drops those out of range. Only the stored password carries a mark and
 * is scrambled; the ini one is taken as it stands.
 */
#include "webupdate/ConnectionSettings.h"

#include "foundation/regutils.h"
#include "platform/ini/IniFile.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kProtectedMark = QStringLiteral("scrambled:");

// Accepts 0 to last and otherwise gives def: with last 4, "3" gives 3, while "7", "-1" and "abc"
// keep the default. def itself is not checked.
int readLevel(const QString& text, int def, int last)
{
    int32_t v = 0;
    if (!plat::TryStrToInt(text.trimmed(), v) || v < 0 || v > last)
        return def;
    return v;
}

// The desktop's proxy for plain web addresses, as "host:port".
void applyDesktopProxy(TConnectionSettings& s)
{
    const QString env = qEnvironmentVariable("http_proxy").trimmed();
    if (env.isEmpty())
        return;
    // The type is set before the address is parsed. An unusable address therefore leaves an HTTP
    // proxy without a server, which Complete() reports as incomplete, not as a direct connection.
    s.ProxyType = ptHttp;
    QUrl url = QUrl::fromUserInput(env);
    if (!url.isValid() || url.host().isEmpty()) {
        s.ProxyServer.clear();
        s.ProxyPort.clear();
        return;
    }
    // "proxyhost:3128" gives the server "proxyhost" and the port "3128". Without a port the text
    // stays empty, PortNumber() is 0 and Complete() is false.
    s.ProxyServer = url.host();
    s.ProxyPort = url.port() > 0 ? QString::number(url.port()) : QString();
}

} // namespace

QString TConnectionSettings::LegacyFileName()
{
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                : QStringLiteral("quibrel-vextane");
    return GetProgramDataFolder() + program + QStringLiteral(".ini");
}

QString TConnectionSettings::ProtectPassword(const QString& clear)
{
    // An empty password is stored without the mark, so it reads back as empty without being
    // unscrambled.
    if (clear.isEmpty())
        return QString();
    return kProtectedMark + ScrambleString(clear, SettingsScrambleKey());
}

QString TConnectionSettings::UnprotectPassword(const QString& stored)
{
    if (!stored.startsWith(kProtectedMark))
        return stored;
    return UnscrambleString(stored.mid(kProtectedMark.size()), SettingsScrambleKey());
}

TConnectionSettings TConnectionSettings::Load()
{
    TConnectionSettings s;
    applyDesktopProxy(s);

    const QString legacy = LegacyFileName();
    if (QFileInfo(legacy).isFile()) {
        const plat::IniFile ini(legacy);
        const QString sec = QStringLiteral("Socket");
        auto text = [&](const char* name, const QString& def) { return ini.readString(sec, QLatin1String(name), def); };
        s.ProxyType = readLevel(text("SocketProxyType", QString::number(s.ProxyType)), s.ProxyType, ptSocks5);
        // Here a number other than 0 turns authentication on; the stored value below has to be
        // exactly "1".
        s.ProxyAuth = plat::StrToIntDef(text("SocketProxyAuth", QStringLiteral("0")), 0) != 0;
        s.ProxyServer = text("SocketProxyServer", s.ProxyServer);
        s.ProxyPort = text("SocketProxyPort", s.ProxyPort);
        s.ProxyUser = text("SocketProxyUser", QString());
        s.ProxyPass = text("SocketProxyPass", QString());
        s.LogLevel = readLevel(text("SocketLogging", QStringLiteral("2")), 2, 3);
    } else {
        s = TConnectionSettings();
    }

    const QString& key = wu::kWebUpdateKey;
    auto stored = [&](const char* name, const QString& def) { return ReadRegString(0, key, QLatin1String(name), def); };
    s.ProxyType = readLevel(stored("SocketProxyType", QString::number(s.ProxyType)), s.ProxyType, ptSocks5);
    s.ProxyAuth = stored("SocketProxyAuth", s.ProxyAuth ? QStringLiteral("1") : QStringLiteral("0")).trimmed()
                  == QLatin1String("1");
    s.ProxyServer = stored("SocketProxyServer", s.ProxyServer);
    s.ProxyPort = stored("SocketProxyPort", s.ProxyPort);
    s.ProxyUser = stored("SocketProxyUser", s.ProxyUser);
    // The password is read apart from the others because only a stored value may be unprotected;
    // when none exists, the one found so far stays untouched.
    QString pass;
    if (ReadRegString(0, key, QStringLiteral("SocketProxyPass"), pass))
        s.ProxyPass = UnprotectPassword(pass);
    s.LogLevel = readLevel(stored("SocketLogging", QString::number(s.LogLevel)), s.LogLevel, 3);
    return s;
}

bool TConnectionSettings::Save() const
{
    const QString& key = wu::kWebUpdateKey;
    bool ok = WriteRegString(0, key, QStringLiteral("SocketProxyType"), QString::number(ProxyType));
    // The write stands before "&& ok" so that it still runs after an earlier one failed; the other
    // way round, one failure would skip the rest.
    ok = WriteRegString(0, key, QStringLiteral("SocketProxyAuth"), ProxyAuth ? QStringLiteral("1") : QStringLiteral("0"))
         && ok;
    ok = WriteRegString(0, key, QStringLiteral("SocketProxyServer"), ProxyServer) && ok;
    ok = WriteRegString(0, key, QStringLiteral("SocketProxyPort"), ProxyPort) && ok;
    ok = WriteRegString(0, key, QStringLiteral("SocketProxyUser"), ProxyUser) && ok;
    ok = WriteRegString(0, key, QStringLiteral("SocketProxyPass"), ProtectPassword(ProxyPass)) && ok;
    ok = WriteRegString(0, key, QStringLiteral("SocketLogging"), QString::number(LogLevel)) && ok;
    return ok;
}

int TConnectionSettings::PortNumber() const
{
    return plat::StrToIntDef(ProxyPort.trimmed(), 0);
}

bool TConnectionSettings::Complete() const
{
    return ProxyType == ptNone || (PortNumber() >= 1 && !ProxyServer.trimmed().isEmpty());
}
