#include "linkware/LinkwareLoginSettings.h"

#include "foundation/regutils.h"

namespace {

const QString kLoginSettingsKey = QStringLiteral("LinkWare");

QString personaKey(const QString& userName)
{
    // A user name is text, not a path: it names one key below "LinkWare".
    QString name = userName;
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return kLoginSettingsKey + QLatin1Char('\\') + name;
}

} // namespace

QString LinkwareSavedUserName()
{
    return ReadRegString(0, kLoginSettingsKey, QStringLiteral("savedUserName"));
}

void SaveLinkwareUserName(const QString& userName, bool remember)
{
    if (remember)
        WriteRegString(0, kLoginSettingsKey, QStringLiteral("savedUserName"), userName);
    else
        DeleteRegValue(0, kLoginSettingsKey, QStringLiteral("savedUserName"));
}

int LinkwarePersonaIndexSetting(const QString& userName)
{
    // Stored as text; text that is no number reads as the first persona.
    return ReadRegString(0, personaKey(userName), QStringLiteral("activePersonaIndex"), QStringLiteral("0")).toInt();
}

void SaveLinkwarePersonaIndexSetting(const QString& userName, int index)
{
    WriteRegString(0, personaKey(userName), QStringLiteral("activePersonaIndex"), QString::number(index));
}
