#pragma once
// The reader of the MIFARE Classic 1K tags on boxes of label stock: find a
// card, authenticate a block with a key held in a reader slot, move 16-byte
// blocks, set up the sector keys of a blank tag. The device protocol is the
// subclasses' (RFIDDuali.h).
//
// Key slots: 0 the factory transport key, 1 and 2 the maker's private keys
// (key A of sectors 3-14 reads, key B writes), 3 the application directory
// key, 4 the all-zero key. Slots 1 and 2 come from the installation's
// settings; they are obfuscation, not protection, and never logged.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

using TRFIDLoggerProc = std::function<void(const QString& text)>;

// Key types as the reader takes them.
constexpr int32_t RFIDKeyA = 0;
constexpr int32_t RFIDKeyB = 4;
// Reader key slots.
constexpr int32_t RFIDSlotTransport = 0;
constexpr int32_t RFIDSlotRead = 1;
constexpr int32_t RFIDSlotWrite = 2;

// The private sector keys: current user's "settings\Obfuscation" values
// "TagSectorKeyA" and "TagSectorKeyB", six hex byte pairs ("4E 7A ...").
// A value that is not six pairs gives the built-in default.
QString RFIDSectorKey(int32_t slot);
extern const char* const DefaultTagSectorKeyA;
extern const char* const DefaultTagSectorKeyB;

class TRFIDReader {
public:
    TRFIDReader();
    virtual ~TRFIDReader();
    TRFIDReader(const TRFIDReader&) = delete;
    TRFIDReader& operator=(const TRFIDReader&) = delete;

    // Number of bytes written (16), 0 on failure.
    virtual int32_t WriteBlock(int32_t sector, int32_t block, const QByteArray& data) = 0;
    virtual bool ReadBlock(int32_t sector, int32_t block, QByteArray& data) = 0;
    virtual void SetLogger(TRFIDLoggerProc logger) { FLogger = std::move(logger); }
    // One reader command; the status (0 = success).
    virtual int32_t DirectCommand(uint8_t command, const QByteArray& data, int32_t length, QByteArray& reply,
                                  int32_t timeout) = 0;
    virtual bool OpenDevice() = 0;
    virtual bool WriteData(const QByteArray& data, int32_t keySlot, int32_t keyType, int32_t sector, int32_t block);
    virtual bool ReadData(QByteArray& data, int32_t keySlot, int32_t keyType, int32_t sector, int32_t block);
    virtual bool LoadKey(const QString& key, int32_t keySlot, int32_t keyType) = 0;
    virtual bool MFAuth(int32_t keySlot, int32_t keyType, int32_t sector, int32_t block, bool logFailure) = 0;
    // A card is in the field; sets sCardID and MF_ID.
    virtual bool GetTarget() = 0;
    virtual QString GetAPIVersion() { return QStringLiteral("API 1.0"); }
    // Gives a blank sector the maker's trailer; true also for a sector set up before.
    virtual bool SetSectorKey(int32_t sector);
    // The hex text (blanks ignored, a digit pair a byte) as one command.
    virtual int32_t sendCommand(uint8_t command, const QString& hex, QByteArray& reply, int32_t timeout);
    virtual void Beep() = 0;

    virtual QString ClassName() const { return QStringLiteral("TRFIDReader"); }

    void Log(const QString& text) const;
    QString HexCardID() const;
    int32_t GetKeyCount() const { return int32_t(FKeys.size()); }
    // The key text of a slot; the transport key for a slot outside the list.
    QString GetKey(int32_t slot) const;
    bool LoadKeys();
    bool SameId(const QString& id);
    // Readies a tag for writing: a blank tag gets sectors 3-14 set up.
    bool InitCard();

    TRFIDLoggerProc FLogger;
    QStringList FKeys;
    bool FisLogging = false;
    QString sCardID; // 4 characters, one per byte of the card ID
    int32_t FAuthSect = -1;
    uint32_t MF_ID = 0;
};

// The one reader of the process; made and freed by the stock accounting.
extern TRFIDReader* RFIDReader;
