#pragma once
// The DUALi USB reader: its commands (TRFIDDualiReader), the vendor library
// that carries them to the device (TRFIDDuAPIReader) and the texts of its
// command and status codes (TRFIDDualiDecode).
//
// The library is opened with dlopen from the program's own folder by the
// file name in "settings\Options" / "RFIDReaderLibrary" (a bare file name:
// a name with a folder in it is refused); its four calls are bound by name.
#include "printing/RFIDReader.h"

// DUALi command codes the reader uses.
enum : uint8_t {
    _DE_RFON = 0x10,
    _DE_BUZZER = 0x13,
    _DE_VERSION = 0x16,
    _DEA_READ = 0x27,
    _DEA_WRITE = 0x28,
    _DEA_LOADKEY = 0x2F,
    _DEA_REQ_ANTI_AUTH = 0x31,
    _DE_FIND_CARD = 0x4C,
};
// Status of an operation whose library call is not bound.
constexpr int32_t _DE_UNKNOWN_API = 240;
// A command given more data bytes than it holds.
constexpr int32_t _APP_INVALID_SENDDATA_LEN = 1010;
// The library reported more reply bytes than its buffer holds.
constexpr int32_t _APP_TOO_SMALL_RECVBUF = 1012;

class TRFIDDualiReader : public TRFIDReader {
public:
    int32_t WriteBlock(int32_t sector, int32_t block, const QByteArray& data) override;
    bool ReadBlock(int32_t sector, int32_t block, QByteArray& data) override;
    bool WriteData(const QByteArray& data, int32_t keySlot, int32_t keyType, int32_t sector, int32_t block) override;
    bool ReadData(QByteArray& data, int32_t keySlot, int32_t keyType, int32_t sector, int32_t block) override;
    bool LoadKey(const QString& key, int32_t keySlot, int32_t keyType) override;
    bool MFAuth(int32_t keySlot, int32_t keyType, int32_t sector, int32_t block, bool logFailure) override;
    bool GetTarget() override;
    QString GetAPIVersion() override;
    void Beep() override;
    QString ClassName() const override { return QStringLiteral("TRFIDDualiReader"); }

protected:
    QString StatusText(int32_t status) const;
};

class TRFIDDuAPIReader : public TRFIDDualiReader {
public:
    // The library's calls (the vendor's standard calling convention is the
    // platform's C convention here).
    using TOpenComm = int32_t (*)(int32_t port, int32_t baud);
    using TCloseComm = int32_t (*)(int32_t port);
    using TDE_ByPassCommand = int32_t (*)(int32_t port, int32_t length, uint8_t command, const uint8_t* data,
                                          int32_t* replyLength, uint8_t* reply, int32_t timeout);
    using TGetErrMsg = void (*)(int32_t status, char* text);

    static constexpr int32_t ReplyBufferSize = 1024;
    static constexpr int32_t ErrorTextSize = 2048;

    TRFIDDuAPIReader();
    ~TRFIDDuAPIReader() override;

    int32_t DirectCommand(uint8_t command, const QByteArray& data, int32_t length, QByteArray& reply,
                          int32_t timeout) override;
    bool OpenDevice() override;
    QString ClassName() const override { return QStringLiteral("TRFIDDuAPIReader"); }

    // The library's text for a status; false when its call is not bound or
    // the text it gave has no end within the buffer.
    bool LibraryText(int32_t status, QString& text) const;

    // The configured file name of the library and the default.
    static QString LibraryFileName();
    static const char* const DefaultLibraryFileName;

    int32_t PortNo = 0;
    void* APIHandle = nullptr;
    TGetErrMsg GetErrMsg = nullptr;
    TOpenComm OpenComm = nullptr;
    TCloseComm CloseComm = nullptr;
    TDE_ByPassCommand ByPassCommand = nullptr;

private:
    void ClosePort();
};

class TRFIDDualiDecode {
public:
    // "_DEA_WRITE: Write Mifare ($28)"; empty for an unknown code.
    static QString CMDToText(int32_t code);
    // The table text of a status, and " :: " with the library's text when
    // the reader is a bound library reader.
    static QString RespToText(int32_t code, const TRFIDReader* reader);
};
