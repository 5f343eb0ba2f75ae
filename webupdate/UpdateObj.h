#pragma once
// Update entries: what one inventory line of the update service offers (a
// software installer, an add-on, a help or news file, or a command), how
// much of its file has arrived, its download state in the settings
// ("WebUpdate\<short word><index>"), and how it deploys itself.
//
// File names from the service are bare names (no separator, not "." or
// "..", no control characters): a line with any other name gives no entry,
// so nothing is written, moved or deleted outside its folder. The download
// folder is per-user with mode 0700; an installer is started only after its
// digest matched once more, and only then gets its executable bit.
#include "foundation/Version.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TUpdateMode : int {
    umError = -2,
    umNone = -1,
    umAddOn = 0,
    umSoftware = 1,
    umQuery = 2,
    umAdvert = 3,
    umNews = 4,
    umHelp = 5,
    umCommand = 6,
};

class TUpdateObject;
using TUpdateObjectList = std::vector<std::unique_ptr<TUpdateObject>>;

// The shell's general settings: a settings command saves them before and
// reloads them after its change, so that it takes effect at once.
struct TAppSettingsHooks {
    std::function<bool()> SaveAppSettings;
    std::function<bool()> LoadAppSettings;
};
void SetAppSettingsHooks(TAppSettingsHooks hooks);
// Ends the program once an installer has started (the application's quit
// by default).
void SetUpdateTerminateHook(std::function<void()> hook);

class TUpdateObject : public TDumpableObj {
public:
    static constexpr int DefaultBufSize = 32768;

    TUpdateObject();
    ~TUpdateObject() override;
    TUpdateObject(const TUpdateObject&) = delete;
    TUpdateObject& operator=(const TUpdateObject&) = delete;

    // An entry of the mode's class (nothing for another code). An index
    // other than 0 reads the entry's saved state: the result is the entry
    // read, one of the mode stored there, or nothing.
    static std::unique_ptr<TUpdateObject> CreateTyped(int index, int mode);
    // One inventory line; nothing for a mode word that names no mode, and
    // nothing with the reason in why for a malformed line or a file name
    // that is not a bare name.
    static std::unique_ptr<TUpdateObject> CreateTyped(int index, const QString& sInvLine, QString* why = nullptr);

    virtual bool IsValid() const;
    virtual int GetMode() const = 0;
    virtual void Assign(const TUpdateObject& src);
    virtual bool Deploy(const TUpdateObjectList& list) = 0;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateObject"); }

    void Clear();
    bool Equals(const TUpdateObject* upd) const;
    // Whether IDCode is newer than oldverno, component by component.
    bool IsNewVersion(const QString& oldverno) const;

    int64_t Size() const { return FSize; }
    void SetSize(int64_t v) { FSize = v; }
    int64_t Received() const { return FReceived; }
    void SetReceived(int64_t v) { FReceived = v < 0 ? 0 : v; }
    const QString& MD5() const { return FMD5; }
    void SetMD5(const QString& v) { FMD5 = v; }
    const QString& IDCode() const { return FIDCode; }
    QString GetIDCode() const { return FIDCode; }
    void SetIDCode(const QString& v);
    const QString& FileName() const { return FName; }
    void SetFileName(const QString& v) { FName = v; }
    int Idx() const { return FIndex; }
    void SetIdx(int v) { FIndex = v; }
    uint32_t TixStart() const { return FTixStart; }
    void SetTixStart(uint32_t v) { FTixStart = v; }
    const QString& Link() const { return FLink; }
    void SetLink(const QString& v) { FLink = v; }
    int Duration() const { return FDuration; }
    void SetDuration(int v) { FDuration = v; }
    const TVersionNumber& Version() const { return FVer; }
    int BufSize() const { return FBufSize; }
    void SetBufSize(int n) { FBufSize = n == 0 ? DefaultBufSize : n; }
    bool ReloadReqd() const { return FReloadReqd; }
    void SetReloadReqd(bool v) { FReloadReqd = v; }
    bool SettingsUpdated() const { return FSettingsUpdated; }
    void SetSettingsUpdated(bool v) { FSettingsUpdated = v; }

    QString FullName() const;
    QString GetFullName() const { return FullName(); }
    bool Done() const { return FReceived == FSize; }
    bool GetDone() const { return Done(); }
    bool Downloaded() const { return FSize > 0 && FReceived == FSize; }
    bool GetDownloaded() const { return Downloaded(); }

    // The per-user download folder (mode 0700), without a trailing
    // separator; when it is not this user's alone, one in the user's cache
    // folder. SetDownloadFolder chooses another (tools, tests; created with
    // mode 0700 when missing, left as it is otherwise); an empty path
    // restores the default.
    static QString DownloadFolder();
    static void SetDownloadFolder(const QString& folder);
    // The extension an installer must have: "WebUpdate" / "InstallerExtension", ".run" by default.
    static QString InstallerExtension();
    static bool IsBareFileName(const QString& name);

    static QString GetShortMode(int mode);
    static QString GetShortModeText(int mode) { return GetShortMode(mode); }
    static QString GetModeName(int mode);
    static QString GetModeText(int mode) { return QStringLiteral("Software ") + GetShortMode(mode); }
    static int StrToUpdMode(const QString& text);

    // "WebUpdate\" + short word + index.
    QString StateKey() const;
    // False (and logged) when the settings could not be written.
    bool SaveState() const;
    // The values SaveState writes, and the write itself (any thread).
    using TStateValues = std::vector<std::pair<QString, QString>>;
    TStateValues StateValues() const;
    static bool WriteState(const QString& key, const TStateValues& values);
    static std::unique_ptr<TUpdateObject> ReadState(std::unique_ptr<TUpdateObject> entry);
    void DeleteState() const;

    bool MoveTo(const QString& folder) const;
    QString BaseName() const;
    // Whether the file in the download folder is complete and has the
    // listed digest.
    bool FileMatches() const;
    static QString FileMD5(const QString& path);

    // The news videos' settings key below "WebUpdate" and the value of
    // "WebUpdate" that records that the start-up video was played.
    static QString NewsFolder();
    static QString NewsKeyName(const QString& fileName);
    static QString StartupVideoPlayedValueName();

protected:
    void SetVersionText(const QString& text);
    void DumpFields(const QString& caption);

    int64_t FSize = 0;
    int64_t FReceived = 0;
    QString FMD5;
    QString FIDCode;
    QString FName;
    int FIndex = 0;
    uint32_t FTixStart = 0;
    QString FLink;
    int FDuration = 0;
    TVersionNumber FVer{0, 0, 0, 0};
    int FBufSize = DefaultBufSize;
    bool FReloadReqd = false;
    bool FSettingsUpdated = false;
};

class TUpdateAddOn : public TUpdateObject {
public:
    int GetMode() const override { return umAddOn; }
    bool Deploy(const TUpdateObjectList& list) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateAddOn"); }
    // Where a file of this name goes, or empty when it is not deployed.
    QString TargetFolder() const;
};

class TUpdateHelp : public TUpdateAddOn {
public:
    int GetMode() const override { return umHelp; }
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateHelp"); }
};

class TUpdateSoftware : public TUpdateObject {
public:
    int GetMode() const override { return umSoftware; }
    bool IsValid() const override;
    void Assign(const TUpdateObject& src) override;
    bool Deploy(const TUpdateObjectList& list) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateSoftware"); }
    // Starts the downloaded installer once its file matched its digest
    // again (a mismatch is logged and nothing runs); true when it started
    // and did not fail within waitMs. It may go on running afterwards.
    bool StartInstaller(int waitMs, const std::function<void()>& whileWaiting = {}) const;
};

class TUpdateQuery : public TUpdateSoftware {
public:
    int GetMode() const override { return umQuery; }
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateQuery"); }
};

class TUpdateNews : public TUpdateObject {
public:
    int GetMode() const override { return umNews; }
    bool Deploy(const TUpdateObjectList& list) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateNews"); }
};

class TUpdateAdvert : public TUpdateNews {
public:
    int GetMode() const override { return umAdvert; }
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateAdvert"); }
};

class TUpdateCommand : public TUpdateObject {
public:
    int GetMode() const override { return umCommand; }
    bool Deploy(const TUpdateObjectList& list) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TUpdateCommand"); }
    const QString& CommandType() const { return FMD5; }
    const QString& CommandKey() const { return FName; }
    const QString& CommandValue() const { return FLink; }
    // Whether "regsetting" refuses the value: the service addresses, the CA
    // files, the installer extension and the LinkWare Live host and account.
    static bool ProtectedSetting(const QString& path, const QString& name);
};
