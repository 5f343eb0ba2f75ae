#pragma once
// The reader simulator library beside the suite, its controls, and a
// fixture that points the reader at it with the test's obfuscation keys.
#include "PrintTestSupport.h"

#include "printing/RFIDDuali.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

// The simulator's qvsim_ controls, bound from the same loaded library the
// reader uses (one state).
struct RFIDSim {
    explicit RFIDSim(const char* fileName);
    ~RFIDSim();
    bool loaded() const { return handle != nullptr; }

    void reset() const { fnReset(); }
    void attachReader(int32_t port) const { fnAttach(port); }
    void forceInitResult(int32_t result) const { fnForceInit(result); }
    QVector<int32_t> takeInitCalls() const;
    void insertCard(uint32_t uid) const { fnInsert(uid); }
    void removeCard() const { fnRemove(); }
    void loadCard(uint32_t uid, const QByteArray& image) const;
    QByteArray dump(uint32_t uid) const;
    QByteArray block(uint32_t uid, int32_t sector, int32_t block) const { return dump(uid).mid((sector * 4 + block) * 16, 16); }
    void setKey(int32_t type, int32_t slot, const QByteArray& key) const;
    void injectStatus(uint8_t command, int32_t status, int32_t skip = 0, int32_t count = 1) const;
    void injectReplyLength(uint8_t command, int32_t length) const { fnReplyLength(command, length); }
    void injectReply(uint8_t command, const QByteArray& bytes) const;
    void corruptNextWrite() const { fnCorrupt(); }
    void unterminatedTexts(bool on) const { fnUnterminated(on ? 1 : 0); }
    struct Command {
        uint8_t code;
        QByteArray data;
    };
    QVector<Command> commands() const;
    QVector<int32_t> writtenBlocks() const;
    void clearLog() const { fnClearLog(); }

    void* handle = nullptr;
    void (*fnReset)() = nullptr;
    void (*fnAttach)(int32_t) = nullptr;
    void (*fnForceInit)(int32_t) = nullptr;
    int32_t (*fnTakeInit)(int32_t*, int32_t) = nullptr;
    void (*fnInsert)(uint32_t) = nullptr;
    void (*fnRemove)() = nullptr;
    int32_t (*fnLoad)(uint32_t, const uint8_t*) = nullptr;
    int32_t (*fnDump)(uint32_t, uint8_t*) = nullptr;
    void (*fnSetKey)(int32_t, int32_t, const uint8_t*) = nullptr;
    void (*fnInjectStatus)(uint8_t, int32_t, int32_t, int32_t) = nullptr;
    void (*fnReplyLength)(uint8_t, int32_t) = nullptr;
    void (*fnReply)(uint8_t, const uint8_t*, int32_t) = nullptr;
    void (*fnCorrupt)() = nullptr;
    void (*fnUnterminated)(int32_t) = nullptr;
    int32_t (*fnLogSize)() = nullptr;
    int32_t (*fnLogEntry)(int32_t, uint8_t*, uint8_t*, int32_t) = nullptr;
    int32_t (*fnWritten)(int32_t*, int32_t) = nullptr;
    void (*fnClearLog)() = nullptr;
};

// The obfuscation keys of the tests (not the built-in defaults, so that a
// value read from the wrong place shows).
extern const char* const TestTagKeyA;
extern const char* const TestTagKeyB;
constexpr uint16_t TestTagDataKey = 0x2E51;
constexpr uint32_t TestCardId = 0xA1B2C3D4;

class RFIDTest : public PrintingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void setSetting(const QString& key, const QString& name, const QString& value)
    {
        settings[key.toLower() + QLatin1Char('/') + name.toLower()] = value;
    }
    // A fresh reader over the simulator, with keys 0-4 in its slots.
    std::unique_ptr<TRFIDDuAPIReader> makeReader(bool loadKeys = true);
    // The lines the reader and the stock code logged.
    QStringList log() const { return dumps; }

    std::unique_ptr<RFIDSim> sim;
};

// Runs the independent decoder over a card image; its JSON output, or the
// error text when it did not run.
QByteArray DecodeTagImage(const QByteArray& image, uint16_t key1, uint16_t key2);
