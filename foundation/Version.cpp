/*
 * Converts four-part version numbers between integers and three text forms, and answers queries
 * about the running program's own version information. Empty text handed to SetVersion falls back
 * to the file version in ProductInfo. The program's own data sits in one table, built from the
 * defaults on first use and replaceable through SetProgramVersionInfo. Each TVersionInfo copies
 * that table under a mutex when constructed, so a replacement must come before the objects meant
 * to show it.
 */
#include "foundation/Version.h"

#include "foundation/ProductInfo.h"
#include "foundation/ProgramVersion.h"

#include <algorithm>
#include <mutex>

TVersionNumber::TVersionNumber(const QString& verstr)
{
    SetVersion(verstr);
}

TVersionNumber::TVersionNumber(int32_t maj, int32_t min, int32_t rel, int32_t bld)
    : FMaj(maj), FMin(min), FRel(rel), FBld(bld)
{
}

TVersionNumber::TVersionNumber(const TVersionNumber& from) : TDumpableObj()
{
    Assign(from);
}

TVersionNumber& TVersionNumber::operator=(const TVersionNumber& from)
{
    Assign(from);
    return *this;
}

void TVersionNumber::Assign(const TVersionNumber& from)
{
    FMaj = from.FMaj;
    FMin = from.FMin;
    FRel = from.FRel;
    FBld = from.FBld;
}

QString TVersionNumber::GetVersion() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(FMaj).arg(FMin).arg(FRel).arg(FBld);
}

// Cuts one part off the front per round. Missing or non-numeric parts become 0 and text after a
// fourth dot is dropped: "2.5" gives 2, 5, 0, 0 and "1.2.3.4.5" gives 1, 2, 3, 4.
void TVersionNumber::SetVersion(const QString& value)
{
    QString rest = value.isEmpty() ? ProductInfo().FileVersion : value;
    int32_t* parts[4] = {&FMaj, &FMin, &FRel, &FBld};
    for (int32_t* part : parts) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        bool ok = false;
        if (dot >= 1) {
            *part = rest.left(dot).toInt(&ok);
            rest = rest.mid(dot + 1);
        } else {
            *part = rest.toInt(&ok);
            rest.clear();
        }
        if (!ok)
            *part = 0;
    }
}

QString TVersionNumber::GetVersionHex() const
{
    QString out;
    for (int32_t p : {FMaj, FMin, FRel, FBld})
        out += QStringLiteral("%1").arg(uint32_t(p), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

void TVersionNumber::SetVersionHex(const QString& value)
{
    // The appended digits fill whatever the input lacks, so "0002" reads as 2.1.1.0. Characters
    // that are no hex digit are skipped but still use up a place in their group of four.
    const QString text = value + QStringLiteral("0001000100000000");
    int32_t* parts[4] = {&FMaj, &FMin, &FRel, &FBld};
    for (int i = 0; i < 4; ++i) {
        int32_t v = 0;
        for (QChar c : QStringView(text).mid(i * 4, 4)) {
            const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
            if (d >= 0)
                v = v * 16 + d;
        }
        *parts[i] = v;
    }
}

QString TVersionNumber::GetVersionTinyHex() const
{
    QString out;
    for (int32_t p : {FMaj, FMin, FRel, FBld})
        out += QChar(char16_t(p));
    return out;
}

void TVersionNumber::SetVersionTinyHex(const QString& value)
{
    // The padding guarantees four characters, so the indexing below stays in range even for an
    // empty value.
    const QString text = value + QStringLiteral("1100");
    FMaj = text[0].unicode();
    FMin = text[1].unicode();
    FRel = text[2].unicode();
    FBld = text[3].unicode();
}

bool TVersionNumber::IsValid() const
{
    auto in = [](int32_t v, int32_t lo) { return v >= lo && v <= 255; };
    return in(FMaj, 1) && in(FMin, 1) && in(FRel, 1) && in(FBld, 0);
}

int32_t TVersionNumber::VersionCompare(int32_t maj, int32_t min, int32_t rel, int32_t bld) const
{
    if (FMaj != maj)
        return FMaj - maj;
    if (FMin != min)
        return FMin - min;
    if (FRel != rel)
        return FRel - rel;
    return FBld - bld;
}

int32_t TVersionNumber::VersionCompare(const TVersionNumber& other) const
{
    return VersionCompare(other.FMaj, other.FMin, other.FRel, other.FBld);
}

void TVersionNumber::Dump(const QString& caption, bool bPerform)
{
    TDumpableObj::Dump(caption, bPerform);
    Dumper().Dump(caption, GetVersion(), bPerform);
}

// ---------------------------------------------------------------- TVersionInfo

namespace {

std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

TProgramVersionInfo& table()
{
    static TProgramVersionInfo t = DefaultProgramVersionInfo();
    return t;
}

} // namespace

TProgramVersionInfo DefaultProgramVersionInfo()
{
    // The release's identity; a brand build replaces these texts through
    // its "OEMver.dat".
    TProgramVersionInfo info;
    info.present = true;
    // The numbers and the FileVersion text come from separate macros. Both must name the same
    // version, since TVersionInfo hands out each of them.
    const uint16_t parts[4] = {QV_PROGRAM_VERSION_PARTS};
    std::copy(std::begin(parts), std::end(parts), std::begin(info.fileVersion));
    info.strings = {
        {QStringLiteral("FileDescription"), QStringLiteral("Quibrel Vextane")},
        {QStringLiteral("LegalCopyright"), QStringLiteral("Copyright Orlenby")},
        {QStringLiteral("CompanyName"), QStringLiteral("Orlenby")},
        {QStringLiteral("FileVersion"), QStringLiteral(QV_PROGRAM_VERSION)},
        {QStringLiteral("InternalName"), QStringLiteral("Quibrel Vextane")},
        {QStringLiteral("ProductName"), QStringLiteral("Quibrel Vextane")},
        // Problem reports and support requests go here unless the settings
        // name another address.
        {QStringLiteral("EmailSupport"), QStringLiteral("support@orlenby.com")},
    };
    return info;
}

void SetProgramVersionInfo(const TProgramVersionInfo& info)
{
    std::lock_guard<std::mutex> g(tableMutex());
    table() = info;
}

const TProgramVersionInfo& ProgramVersionInfo()
{
    return table();
}

TVersionInfo::TVersionInfo()
{
    std::lock_guard<std::mutex> g(tableMutex());
    const TProgramVersionInfo& t = table();
    bValid = t.present;
    if (!bValid)
        return;
    m_strings = t.strings;
    m_fileVersionMS = (uint32_t(t.fileVersion[0]) << 16) | t.fileVersion[1];
    m_fileVersionLS = (uint32_t(t.fileVersion[2]) << 16) | t.fileVersion[3];
}

QString TVersionInfo::GetData(const QString& key) const
{
    static const QString noData = QStringLiteral("No Data");
    if (!bValid || !key.startsWith(LanguageBlock(), Qt::CaseInsensitive))
        return noData;
    const QString name = key.mid(LanguageBlock().size());
    // A QMap lookup would be case-sensitive, so the names are compared one by one.
    for (auto it = m_strings.begin(); it != m_strings.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            QString v = it.value();
            v.replace(QLatin1String("||"), QLatin1String("\r\n"));
            return v;
        }
    return noData;
}

QString TVersionInfo::GetVersionData(const QString& name) const
{
    return GetData(LanguageBlock() + name);
}

uint32_t TVersionInfo::GetVersionNumMS() const { return bValid ? m_fileVersionMS >> 16 : 0; }
uint32_t TVersionInfo::GetVersionNumLS() const { return bValid ? m_fileVersionMS & 0xFFFF : 0; }
uint32_t TVersionInfo::GetReleaseNum() const { return bValid ? m_fileVersionLS >> 16 : 0; }
uint32_t TVersionInfo::GetBuildNum() const { return bValid ? m_fileVersionLS & 0xFFFF : 0; }
