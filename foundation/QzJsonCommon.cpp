/*
 * Collects brand, edition and version texts and moves them in and out of a JSON object, and also
 * answers where developers' output goes and whether the build counts as a development build. Brand
 * and version come from ProductInfo, so the first request may load it. The development switch
 * combines a compile-time constant with one process-wide override.
 */
#include "foundation/QzJsonCommon.h"

#include "foundation/ProductInfo.h"

#include <QCoreApplication>
#include <QDir>

QString EditionName()
{
    return QStringLiteral("verExtreme");
}

QString OEMVersionName()
{
    switch (CurrentOEMVersion()) {
    case oemQz: return QStringLiteral("oemQz");
    case oemQzLaser: return QStringLiteral("oemQzLaser");
    case oemTormaque: return QStringLiteral("oemTormaque");
    case oemVandrel: return QStringLiteral("oemVandrel");
    case oemQuessor: return QStringLiteral("oemQuessor");
    case oemOther: return QStringLiteral("oemOther");
    }
    // Reached only when the brand holds a value outside the enum.
    return QStringLiteral("oemQz");
}

namespace {

QString programVersion()
{
    const QString v = ProductInfo().FileVersion;
    if (!v.isEmpty() && v != QLatin1String("No Data"))
        return v;
    const QString app = QCoreApplication::applicationVersion();
    return app.isEmpty() ? QStringLiteral("4.0.0.0") : app;
}

} // namespace

void TQzJsonCommon::AddSoftwareInfoToJson(plat::JsonObject& o, TQzJsonOptions aOptions)
{
    if (aOptions & qzOEM)
        o.add(QStringLiteral("OEM"), plat::JsonValue(OEMVersionName()));
    if (aOptions & qzEdition)
        o.add(QStringLiteral("Edition"), plat::JsonValue(EditionName()));
    if (aOptions & qzVersion)
        o.add(QStringLiteral("Version"), plat::JsonValue(programVersion()));
}

void TQzJsonCommon::GetSoftwareInfoFromJson(const plat::JsonObject& o, QString& OEM, QString& Version, QString& Edition)
{
    OEM = o.getString(QStringLiteral("OEM"), QString());
    Edition = o.getString(QStringLiteral("Edition"), QString());
    Version = o.getString(QStringLiteral("Version"), QStringLiteral("4.0.0.0"));
}

QString GetDeveloperRoot()
{
    QString root = qEnvironmentVariable("QZROOT");
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/QzDevelopment");
    // Strips trailing separators of both kinds so that exactly one is added below: "/dev//"
    // becomes "/dev" and then "/dev/".
    while (root.size() > 1 && (root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\'))))
        root.chop(1);
    return root + QLatin1Char('/');
}

namespace {
int& developmentOverride()
{
    // -1 means no override; 0 and 1 replace the compiled setting.
    static int value = -1;
    return value;
}
} // namespace

bool IsDevelopmentBuild()
{
#ifdef QV_DEVELOPMENT_BUILD
    constexpr bool built = true;
#else
    constexpr bool built = false;
#endif
    const int o = developmentOverride();
    return o < 0 ? built : o != 0;
}

// Folds the input to the three stored states: -5 becomes -1, 7 becomes 1.
void SetDevelopmentBuildOverride(int value) { developmentOverride() = value < 0 ? -1 : int(value != 0); }

QString GetDumpsFolder()
{
    const QString dir = GetDeveloperRoot() + QStringLiteral("~SCDumps/");
    QDir().mkpath(dir);
    return dir;
}
