#pragma once
// Version numbers (four parts) in their dotted, hexadecimal and 4-character
// forms, and the version information of the program itself.
#include "foundation/dump.h"

#include <QMap>
#include <QString>
#include <cstdint>

class TVersionNumber : public TDumpableObj {
public:
    // An empty text takes the program's own file version.
    explicit TVersionNumber(const QString& verstr = QString());
    TVersionNumber(int32_t maj, int32_t min, int32_t rel, int32_t bld);
    TVersionNumber(const TVersionNumber& from);
    TVersionNumber& operator=(const TVersionNumber& from);

    void Assign(const TVersionNumber& from);

    QString GetVersion() const;
    void SetVersion(const QString& value);
    QString GetVersionHex() const;
    void SetVersionHex(const QString& value);
    QString GetVersionTinyHex() const;
    void SetVersionTinyHex(const QString& value);
    QString GetVersionMessage() const { return GetVersion(); }

    bool IsValid() const;
    int32_t VersionCompare(const TVersionNumber& other) const;
    int32_t VersionCompare(int32_t maj, int32_t min, int32_t rel, int32_t bld) const;
    bool Equals(const TVersionNumber& other) const { return VersionCompare(other) == 0; }

    QString ClassName() const override { return QStringLiteral("TVersionNumber"); }
    void Dump(const QString& caption, bool bPerform = true) override;

    int32_t FMaj = 0, FMin = 0, FRel = 0, FBld = 0;
};

// The version information of the program's own file. There is no resource
// block in a Linux executable, so the program carries the same strings as a
// built-in table; SetProgramVersionInfo replaces it (tests, other brands).
class TVersionInfo {
public:
    TVersionInfo();

    bool Valid() const { return bValid; }
    // The value at a full key ("\StringFileInfo\080904E4\FileVersion"), or
    // "No Data"; "||" becomes CR LF.
    QString GetData(const QString& key) const;
    QString GetVersionData(const QString& name) const;
    uint32_t GetVersionNumMS() const;
    uint32_t GetVersionNumLS() const;
    uint32_t GetReleaseNum() const;
    uint32_t GetBuildNum() const;

    static QString LanguageBlock() { return QStringLiteral("\\StringFileInfo\\080904E4\\"); }

private:
    bool bValid = false;
    QMap<QString, QString> m_strings; // by name within the language block
    uint32_t m_fileVersionMS = 0, m_fileVersionLS = 0;
};

struct TProgramVersionInfo {
    bool present = true;
    uint16_t fileVersion[4] = {1, 0, 0, 0};
    QMap<QString, QString> strings; // FileDescription, CompanyName, FileVersion, ...
};
// The table TVersionInfo reads. `present = false` stands for a file without
// version information.
TProgramVersionInfo DefaultProgramVersionInfo();
void SetProgramVersionInfo(const TProgramVersionInfo& info);
const TProgramVersionInfo& ProgramVersionInfo();
