#pragma once
// The program's identity: titles, company, addresses, the brand of the
// build and the base key of its settings. Set once at start-up
// (InitGlobalDefaults, then LoadProductInfo) and only read afterwards;
// ProductInfo() loads them on first use when start-up has not.
#include <QString>
#include <cstdint>
#include <initializer_list>

enum TOEMVersion { oemQz = 0, oemQzLaser = 1, oemTormaque = 2, oemVandrel = 3, oemQuessor = 4, oemOther = 5 };

class TOEMVersionSet {
public:
    constexpr TOEMVersionSet() = default;
    constexpr TOEMVersionSet(std::initializer_list<TOEMVersion> items)
    {
        for (TOEMVersion v : items)
            m_bits |= 1u << unsigned(v);
    }
    constexpr bool contains(TOEMVersion v) const { return (m_bits >> unsigned(v)) & 1u; }
    constexpr void insert(TOEMVersion v) { m_bits |= 1u << unsigned(v); }
    constexpr void remove(TOEMVersion v) { m_bits &= ~(1u << unsigned(v)); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr uint32_t bits() const { return m_bits; }
    friend constexpr bool operator==(TOEMVersionSet a, TOEMVersionSet b) { return a.m_bits == b.m_bits; }

private:
    uint32_t m_bits = 0;
};

struct TProductInfo {
    QString ProductTitle;     // "Quibrel Vextane"
    QString ApplicationTitle; // product title with line breaks as " - "
    QString LegalNotice;
    QString Company;
    QString CompanyShortName; // "Orlenby"
    QString FileVersion;
    QString InternalName;
    QString WebAddress;
    QString EmailAddress;
    QString SupportEmail;
    QString TelNumber;
    QString FaxNumber;
    QString BaseRegKey; // "Software\" + company short name + "\" + product title + " Software"
    QString UserTemplatesFolder = QStringLiteral("User Templates\\");
    QString DefaultCounterName;
    QString DefaultWheelName;
    TOEMVersion OEMVersion = oemQz;
};

// The process-wide identity (loaded on first use).
TProductInfo& ProductInfo();
TOEMVersion CurrentOEMVersion();

// Clears the counter and wheel default names, sets the user-templates folder
// name and the brand oemQz.
void InitGlobalDefaults();
// Identity texts from the program's version information and, when the
// program folder holds "OEMver.dat", from its section "Version"; then the
// brand, the application title and the base key.
void LoadProductInfo();
// The other firms' brands: oemTormaque, oemVandrel, oemQuessor, oemOther.
TOEMVersionSet DefaultOEMSet();

// Pure steps of LoadProductInfo, exposed for their rules.
// "Firm®/Labels" -> short name "Firm", company "Firm® Labels".
void SplitCompanyName(const QString& companyName, bool removeRegistered, QString& shortName, QString& company);
// Product title and application title from the version text ("||" = line break).
void MakeProductTitles(const QString& description, QString& productTitle, QString& applicationTitle);
