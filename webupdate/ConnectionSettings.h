#pragma once
// The connection settings of the update transfer: the proxy and the logging
// level, as the settings window edits them and every transfer starts with.
// Stored under "WebUpdate" of the current user's settings; the proxy
// password is kept scrambled (obfuscation, not protection) and never logged.
#include <QString>

enum TProxyType { ptNone = 0, ptHttp = 1, ptSocks4 = 2, ptSocks4a = 3, ptSocks5 = 4 };

struct TConnectionSettings {
    int ProxyType = ptNone;
    bool ProxyAuth = false;
    QString ProxyServer;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;
    int LogLevel = 2;

    // The desktop's proxy (http_proxy), then the settings file of older
    // versions beside the program, then the stored values, each step with
    // what the one before gave as its default.
    static TConnectionSettings Load();
    bool Save() const;

    // Type none, or a server and a port of at least 1.
    bool Complete() const;
    int PortNumber() const; // 0 when the port text is not a number
    bool operator==(const TConnectionSettings&) const = default;

    // "<program name>.ini" in the program's folder.
    static QString LegacyFileName();
    static QString ProtectPassword(const QString& clear);
    // A stored value without the protection mark is an older clear one.
    static QString UnprotectPassword(const QString& stored);
};

// Names of the stored values.
namespace wu {
inline const QString kWebUpdateKey = QStringLiteral("WebUpdate");
}
