/*
 * Builds the one product record on the first call of ProductInfo(). Defaults come first, then the
 * program's version data, then the values of OEMver.dat where that file exists. The titles and the
 * registry key are derived last, because the file can change the description and company name they
 * are made from.
 */
#include "foundation/ProductInfo.h"

#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "platform/ini/IniFile.h"

#include <QFile>

namespace {

TProductInfo& raw()
{
    static TProductInfo info;
    return info;
}

bool g_loaded = false;

const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

TProductInfo& ProductInfo()
{
    if (!g_loaded) {
        InitGlobalDefaults();
        LoadProductInfo();
    }
    return raw();
}

TOEMVersion CurrentOEMVersion()
{
    return ProductInfo().OEMVersion;
}

void InitGlobalDefaults()
{
    // Set before the work, here and in LoadProductInfo, so a nested ProductInfo() call gets the
    // record as filled so far instead of starting again. Calling this function alone also counts
    // as loaded: ProductInfo() then reads no version data by itself.
    g_loaded = true;
    TProductInfo& p = raw();
    p.DefaultCounterName.clear();
    p.DefaultWheelName.clear();
    p.UserTemplatesFolder = QStringLiteral("User Templates\\");
    p.OEMVersion = oemQz;
}

TOEMVersionSet DefaultOEMSet()
{
    return TOEMVersionSet{oemTormaque, oemVandrel, oemQuessor, oemOther};
}

// "AB®/CD" with removeRegistered gives the short name "AB" and the company "AB® CD". Only the
// first slash separates, and the sign is removed only at the end of the short name; without a
// slash both results come from the whole text.
void SplitCompanyName(const QString& companyName, bool removeRegistered, QString& shortName, QString& company)
{
    const qsizetype slash = companyName.indexOf(QLatin1Char('/'));
    shortName = slash < 0 ? companyName : companyName.left(slash);
    if (removeRegistered && shortName.endsWith(QChar(0x00AE)))
        shortName.chop(1);
    company = companyName;
    if (slash >= 0)
        company[slash] = QLatin1Char(' ');
}

// "Foo™||Bar" gives the application title "Foo™ - Bar" and the product title "Foo Bar". The
// application title is copied before the mark is removed and so keeps it.
void MakeProductTitles(const QString& description, QString& productTitle, QString& applicationTitle)
{
    QString title = description;
    title.replace(QLatin1String("||"), kLineBreak);
    applicationTitle = title;
    applicationTitle.replace(kLineBreak, QStringLiteral(" - "));
    qsizetype mark = title.indexOf(QChar(0x2122)); // trade mark
    if (mark < 0)
        mark = title.indexOf(QChar(0x00AE)); // registered
    // Only one mark is removed, and one at the very start stays.
    if (mark > 0)
        title.remove(mark, 1);
    title.replace(kLineBreak, QStringLiteral(" "));
    productTitle = title;
}

void LoadProductInfo()
{
    g_loaded = true;
    TProductInfo& p = raw();
    const TVersionInfo vi;
    QString description = vi.GetVersionData(QStringLiteral("FileDescription"));
    p.LegalNotice = vi.GetVersionData(QStringLiteral("LegalCopyright"));
    QString companyName = vi.GetVersionData(QStringLiteral("CompanyName"));
    p.FileVersion = vi.GetVersionData(QStringLiteral("FileVersion"));
    p.InternalName = vi.GetVersionData(QStringLiteral("InternalName"));
    p.WebAddress = vi.GetVersionData(QStringLiteral("WebAddress"));
    p.EmailAddress = vi.GetVersionData(QStringLiteral("EmailAddress"));
    p.SupportEmail = vi.GetVersionData(QStringLiteral("EmailSupport"));
    p.TelNumber = vi.GetVersionData(QStringLiteral("TelNumber"));
    p.FaxNumber = vi.GetVersionData(QStringLiteral("FaxNumber"));
    // companyName itself keeps its slash, since it serves as the default for the file's value
    // below.
    SplitCompanyName(companyName, true, p.CompanyShortName, p.Company);

    // Stays in force unless the file exists and the short name exactly equals one of the three
    // names compared below.
    p.OEMVersion = oemQz;
    const QString oemFile = GetProgramDataFolder() + QStringLiteral("OEMver.dat");
    if (QFile::exists(oemFile)) {
        plat::IniFile ini(oemFile);
        const QString sec = QStringLiteral("Version");
        // A key the file lacks keeps the value from the version data. FileVersion and InternalName
        // are not read from the file.
        auto text = [&](const char* name, const QString& def) {
            QString v = ini.readString(sec, QLatin1String(name), def);
            v.replace(QLatin1String("||"), kLineBreak);
            return v;
        };
        description = text("FileDescription", description);
        p.LegalNotice = text("LegalCopyright", p.LegalNotice);
        companyName = text("CompanyName", companyName);
        p.WebAddress = text("WebAddress", p.WebAddress);
        p.EmailAddress = text("EmailAddress", p.EmailAddress);
        p.SupportEmail = text("EmailSupport", p.SupportEmail);
        p.TelNumber = text("TelNumber", p.TelNumber);
        p.FaxNumber = text("FaxNumber", p.FaxNumber);
        SplitCompanyName(companyName, false, p.CompanyShortName, p.Company);
        if (p.CompanyShortName == QLatin1String("Tormaque"))
            p.OEMVersion = oemTormaque;
        else if (p.CompanyShortName == QLatin1String("Quessor"))
            p.OEMVersion = oemQuessor;
        else if (p.CompanyShortName == QLatin1String("Vandrel"))
            p.OEMVersion = oemVandrel;
    }

    MakeProductTitles(description, p.ProductTitle, p.ApplicationTitle);
    // A short name from the file can contain line breaks, which become "_" in the key. Short name
    // "AB" and title "Foo Bar" give "Software\AB\Foo Bar Software".
    QString shortKey = p.CompanyShortName;
    shortKey.replace(kLineBreak, QStringLiteral("_"));
    p.BaseRegKey = QStringLiteral("Software\\") + shortKey + QLatin1Char('\\') + p.ProductTitle
                   + QStringLiteral(" Software");
}
