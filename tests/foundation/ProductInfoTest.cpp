/*
 * Tests how the product's identity is put together from the program's version information and an
 * optional brand file in the program folder. LoadProductInfo fills the shared record that
 * ProductInfo() returns, so a changed file or changed version information takes effect only with
 * another load. The fixture points the program folder into the temporary root and puts the shared
 * state back afterwards.
 */
#include "SettingsFixture.h"

#include "foundation/ProductInfo.h"
#include "foundation/Version.h"

class ProductIdentity : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        saved = ProgramVersionInfo();
        qputenv("QV_DATA_DIR", (root.path() + "/program").toLocal8Bit());
        QDir().mkpath(root.path() + "/program");
    }
    // The environment variable and version information are put back first because the reload reads
    // them; otherwise the next test would start with this test's brand.
    void TearDown() override
    {
        qunsetenv("QV_DATA_DIR");
        SetProgramVersionInfo(saved);
        InitGlobalDefaults();
        LoadProductInfo();
        SettingsFixture::TearDown();
    }
    // A failed assertion leaves only this helper, not the calling test. The file is closed on
    // return, before the test loads it.
    void writeOem(const QByteArray& text)
    {
        QFile f(root.path() + "/program/OEMver.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TProgramVersionInfo saved;
};

TEST_F(ProductIdentity, DefaultsOfTheMakersBuild)
{
    InitGlobalDefaults();
    LoadProductInfo();
    const TProductInfo& p = ProductInfo();
    EXPECT_EQ(p.ProductTitle, "Quibrel Vextane");
    EXPECT_EQ(p.CompanyShortName, "Orlenby");
    // The key joins the short company name and the product title, followed by the word Software.
    EXPECT_EQ(p.BaseRegKey, "Software\\Orlenby\\Quibrel Vextane Software");
    EXPECT_EQ(p.OEMVersion, oemQz);
    EXPECT_EQ(p.UserTemplatesFolder, "User Templates\\");
    EXPECT_TRUE(p.DefaultCounterName.isEmpty());
    EXPECT_EQ(p.WebAddress, "No Data");
    EXPECT_EQ(DefaultOEMSet(), (TOEMVersionSet{oemTormaque, oemVandrel, oemQuessor, oemOther}));
    EXPECT_FALSE(DefaultOEMSet().contains(oemQzLaser));
}

TEST_F(ProductIdentity, CompanyAndTitleRules)
{
    QString shortName, company, title, app;
    // The slash ends the short name and becomes a blank in the full name. The flag decides whether
    // the short name loses its trailing mark.
    SplitCompanyName(QString::fromUtf8("Firm\u00AE/Labels"), true, shortName, company);
    EXPECT_EQ(shortName, "Firm");
    EXPECT_EQ(company, QString::fromUtf8("Firm\u00AE Labels"));
    SplitCompanyName(QString::fromUtf8("Firm\u00AE/Labels"), false, shortName, company);
    EXPECT_EQ(shortName, QString::fromUtf8("Firm\u00AE"));
    // The double bar becomes a spaced dash in the application title and a single blank in the
    // product title, which also drops the trailing mark.
    MakeProductTitles(QString::fromUtf8("Quibrel||Vextane\u2122"), title, app);
    EXPECT_EQ(app, QString::fromUtf8("Quibrel - Vextane\u2122"));
    EXPECT_EQ(title, "Quibrel Vextane");
    MakeProductTitles(QString::fromUtf8("\u00AEFirst"), title, app);
    EXPECT_EQ(title, QString::fromUtf8("\u00AEFirst")); // a leading mark stays
}

TEST_F(ProductIdentity, BrandFileOverridesTexts)
{
    // The short name, Tormaque, selects the brand, and the registry key follows the new names.
    writeOem("[Version]\r\nCompanyName=Tormaque/Print\r\nFileDescription=Dravonel||Labeling\r\nWebAddress=example.org\r\n");
    InitGlobalDefaults();
    LoadProductInfo();
    const TProductInfo& p = ProductInfo();
    EXPECT_EQ(p.OEMVersion, oemTormaque);
    EXPECT_EQ(p.Company, "Tormaque Print");
    EXPECT_EQ(p.ProductTitle, "Dravonel Labeling");
    EXPECT_EQ(p.ApplicationTitle, "Dravonel - Labeling");
    EXPECT_EQ(p.WebAddress, "example.org");
    EXPECT_EQ(p.BaseRegKey, "Software\\Tormaque\\Dravonel Labeling Software");
    EXPECT_EQ(CurrentOEMVersion(), oemTormaque);

    writeOem("[Version]\r\nCompanyName=Somebody\r\n");
    LoadProductInfo();
    EXPECT_EQ(ProductInfo().OEMVersion, oemQz); // an unknown firm keeps the own brand
    EXPECT_EQ(ProductInfo().CompanyShortName, "Somebody");
}

TEST_F(ProductIdentity, WithoutVersionInformation)
{
    TProgramVersionInfo none;
    none.present = false;
    SetProgramVersionInfo(none);
    LoadProductInfo();
    EXPECT_EQ(ProductInfo().ProductTitle, "No Data");
    EXPECT_EQ(ProductInfo().LegalNotice, "No Data");
}
