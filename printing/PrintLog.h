#pragma once
// The print log: one record per thermal print run (and records of the tag
// writer programs) in "pagefile.sys" of the shared data folder's
// "Settings" folder. Each record is a 16-bit little-endian length and the
// record text's low bytes, scrambled with the settings key (obfuscation,
// not protection). At shut-down the usage records are posted to the maker's
// server and the log is rewritten with every valid record marked as sent.
#include "foundation/Version.h"
#include "foundation/dump.h"
#include "platform/rtl/DateTime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QFile;
class TMaterial;

enum TplItemType : uint8_t { plItemNone = 0, plItemStamp = 1, plItemUsage = 2, plItemSingle = 3, plItemVozeRuv = 4 };

// A record with its length word takes at most this many bytes.
constexpr int32_t PrintLogRecordBytes = 1024;

class TPrintLogItem : public TDumpableObj {
public:
    TPrintLogItem();
    ~TPrintLogItem() override;

    // A new record of the class of that type (1-4) with the source's values,
    // nothing for any other type.
    static std::unique_ptr<TPrintLogItem> CreateItem(int32_t itemType, const TPrintLogItem* source = nullptr);
    // The record of a text, nothing when the text is not one.
    static std::unique_ptr<TPrintLogItem> FromText(const QString& text);

    void Dump(const QString& caption, bool bPerform = true) override;
    virtual bool GetValid() const;
    virtual TplItemType GetItemType() const { return plItemNone; }
    virtual bool ParseExtra(const QString&) { return true; }
    virtual QString ExtraText() const { return QString(); }
    virtual void Assign(const TPrintLogItem& other);
    QString ClassName() const override { return QStringLiteral("TPrintLogItem"); }

    // The record line; never longer than a record can hold (the description
    // is cut first, then the batch).
    QString ToText() const;

    // Only the text before the first carriage return.
    void SetDescription(const QString& text);
    const QString& Description() const { return FDescription; }

    TVersionNumber FVersion; // the program's own by default
    plat::TDateTime FPrintDate;
    QString FOrderCode;
    int32_t FNoOfLabels = 0;
    int32_t FQty = 0;
    bool FByLength = true;
    QString FBatch;
    bool FSubmitted = false;

protected:
    static QString TypeName(TplItemType type);
    QString FDescription;
};

class TPrintLogRFID : public TPrintLogItem {
public:
    bool GetValid() const override;
    bool ParseExtra(const QString& text) override;
    QString ExtraText() const override;
    void Assign(const TPrintLogItem& other) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TPrintLogRFID"); }

    QString FUserName;
};

class TPrintLogRFIDSingle : public TPrintLogRFID {
public:
    bool GetValid() const override;
    TplItemType GetItemType() const override { return plItemSingle; }
    bool ParseExtra(const QString& text) override;
    QString ExtraText() const override;
    void Assign(const TPrintLogItem& other) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TPrintLogRFIDSingle"); }

    QString FTagID;
};

class TPrintLogRFIDVozeRuv : public TPrintLogRFIDSingle {
public:
    TplItemType GetItemType() const override { return plItemVozeRuv; }
    QString ClassName() const override { return QStringLiteral("TPrintLogRFIDVozeRuv"); }
};

class TPrintLogRFIDWriter : public TPrintLogRFID {
public:
    TplItemType GetItemType() const override { return plItemStamp; }
    bool ParseExtra(const QString& text) override;
    QString ExtraText() const override;
    void Assign(const TPrintLogItem& other) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TPrintLogRFIDWriter"); }

    int32_t FErrsFixed = 0;
    int32_t FErrsNotFixed = 0;
};

class TPrintLogUsage : public TPrintLogItem {
public:
    TplItemType GetItemType() const override { return plItemUsage; }
    // The tag ID is the last ten characters, so a remaining quantity of
    // more than six digits (millimetres of a long roll) still reads back.
    bool ParseExtra(const QString& text) override;
    QString ExtraText() const override;
    void Assign(const TPrintLogItem& other) override;
    void Dump(const QString& caption, bool bPerform = true) override;
    QString ClassName() const override { return QStringLiteral("TPrintLogUsage"); }

    QString FTagID;
    int32_t FRemaining = 0;
};

// The upload's form post (the web update's TDataPost), registered by a
// later folder; without it nothing is posted and nothing marked as sent.
class TPrintLogPost {
public:
    virtual ~TPrintLogPost() = default;
    virtual void Init(const QString& topic) = 0;
    virtual void Add(const QString& name, const QString& value) = 0;
    // 200 when the server took it; may throw.
    virtual int Submit(const QString& url, int timeout) = 0;
};
struct TPrintLogHooks {
    std::function<std::unique_ptr<TPrintLogPost>()> CreatePost;
    // The update server's address and sub-folder ("ClientSubmit.php" follows).
    std::function<QString()> ServerAddress;
};
TPrintLogHooks& PrintLogHooks();

class TPrintLogFile {
public:
    // Opens (creating) the log; on failure File() is null and the user told.
    TPrintLogFile();
    ~TPrintLogFile();
    TPrintLogFile(const TPrintLogFile&) = delete;
    TPrintLogFile& operator=(const TPrintLogFile&) = delete;

    // "<shared data folder>/Settings/pagefile.sys".
    static QString FileName();

    bool Rewind();
    // The next readable record into Line(); false at the end or on an error.
    bool NextLine();
    TPrintLogItem* Line() const { return FLine.get(); }
    TPrintLogRFIDWriter* GetRFIDLine() const;
    TPrintLogUsage* GetUserLine() const;
    TPrintLogRFIDVozeRuv* GetGOOJLine() const;
    TPrintLogRFIDSingle* GetSingleLine() const;
    // Appends one record at the end of the log.
    void LogLine(int32_t count, int32_t fixed, const QString& user, const TMaterial& material, int32_t itemType,
                 int32_t notFixed);
    QFile* File() const { return FFile.get(); }

    // Opens the log, appends the record, closes it.
    static void log(int32_t count, int32_t fixed, const QString& user, const TMaterial& material, int32_t itemType,
                    int32_t notFixed);
    // Posts the unsent usage records and rewrites the log with the valid
    // records (through a temporary file: a crash keeps the old log).
    static void Submit();

private:
    bool AppendRecord(const TPrintLogItem& item, QString& error);

    std::unique_ptr<QFile> FFile;
    std::unique_ptr<TPrintLogItem> FLine;
    bool FDamageShown = false; // "Print log data is corrupted" told once a reading
};
