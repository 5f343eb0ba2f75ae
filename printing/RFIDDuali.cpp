/*
 * Drives a contactless card reader through a shared library loaded at run time, and turns command
 * and status codes into text for the log. TRFIDDualiReader composes the card operations from a
 * command code and its data, as hex text or raw bytes. TRFIDDuAPIReader binds the library's entry
 * points, keeps the number of the open port and passes commands on in DirectCommand. Before a
 * block is read or written the device must be open, a key must lie in a slot of the reader, and
 * MFAuth must have succeeded with that slot for the block. A command status of 0 means success.
 */
#include "printing/RFIDDuali.h"

#include "foundation/Utils.h"
#include "platform/rtl/Ansi.h"
#include "printing/StockHost.h"
#include "printing/StockLog.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <cstring>
#include <dlfcn.h>

// Used when the settings name no library. The constructor joins the name to the program folder, so
// it must stay a bare file name that plainFileName accepts.
const char* const TRFIDDuAPIReader::DefaultLibraryFileName = "libDualCardDll.so";

namespace {

// One row of the tables below; the text is a static literal, so findText can hand out the pointer
// without a copy.
struct TCodeText {
    int32_t code;
    const char* text;
};

// The command codes have gaps, so a row is found by its code and not by its position. Rows can be
// added without touching the lookup, which takes the count from the array itself.
const TCodeText kCommands[] = {
    {9, "_DE_INF_GET: Get Device Information"},
    {16, "_DE_RFON: RF ON"},
    {17, "_DE_RFOFF: RF OFF"},
    {18, "_DE_RESET: Reset Device"},
    {19, "_DE_BUZZER: Buzzer/LED Control"},
    {21, "_DE_DEV_CHANGE: Change Device"},
    {22, "_DE_VERSION: Get Version"},
    {26, "_DE_TRXSPEED: Set Transfer Speed"},
    {27, "_DE_RF_WTX: RF Waiting Time Extension"},
    {28, "_DE_CONTACT_WTX: Contact Waiting Time Extension"},
    {29, "_DE_PARA_SET: Set Parameters"},
    {31, "_DE_FLASH: Flash Update"},
    {32, "_DE_RF_RESET: RF Reset"},
    {33, "_DEA_IDLE_REQ: Request Idle Mifare"},
    {34, "_DEA_WAKEUP_REQ: Wake Up Mifare"},
    {35, "_DEA_ANTICOLL: Anticollision Mifare"},
    {36, "_DEA_SELECT: Select Mifare"},
    {37, "_DEA_AUTH: Authenticate Mifare"},
    {38, "_DEA_HALT: Halt Mifare"},
    {39, "_DEA_READ: Read Mifare"},
    {40, "_DEA_WRITE: Write Mifare"},
    {41, "_DEA_INCREMENT: Increment Mifare"},
    {42, "_DEA_DECREMENT: Decrement Mifare"},
    {43, "_DEA_INC_TRANS: Increment and Transfer Mifare"},
    {44, "_DEA_DEC_TRANS: Decrement and Transfer Mifare"},
    {45, "_DEA_RESTORE: Restore Mifare"},
    {46, "_DEA_TRANSFER: Transfer Mifare"},
    {47, "_DEA_LOADKEY: Load Key Mifare"},
    {48, "_DEA_AUTHKEY: Authenticate with Key Mifare"},
    {49, "_DEA_REQ_ANTI_AUTH: Request to Auth"},
    {50, "_DEA_REQ_ANTI_AUTHKEY: Request to Auth with Key"},
    {51, "_DEA_INC_TRANS2: Increment and Transfer Mifare 2"},
    {52, "_DEA_DEC_TRANS2: Decrement and Transfer Mifare 2"},
    {53, "_DEA_REQ_ANTI_AUTH_READ: Request to Auth and Read"},
    {54, "_DEA_REQ_ANTI_AUTHKEY_READ: Request to Auth with Key and Read"},
    {55, "_DEA_REQ_ANTI_AUTH_WRITE: Request to Auth and Write"},
    {56, "_DEA_REQ_ANTI_AUTHKEY_WRITE: Request to Auth with Key and Write"},
    {57, "_DEA_REQ_ANTI_SEL: Request, Anticollision and Select"},
    {59, "_DEA_UWRITE: Write Ultralight"},
    {61, "_DEA_ANTI_SEL_LEVEL: Anticollision and Select by Level"},
    {62, "_DEA_ANTICOLL_LEVEL: Anticollision by Level"},
    {63, "_DEA_SELECT_LEVEL: Select by Level"},
    {64, "_DEA_DEVINFO: Get Device Information Mifare"},
    {65, "_DEA_TRANSPARENT: Transparent Type A"},
    {66, "_DEA_REQ_AUTHKEY_READ_M: Request to Auth with Key and Read Multiple"},
    {67, "_DEA_REQ_AUTHKEY_WRITE_M: Request to Auth with Key and Write Multiple"},
    {71, "_DEA_TRANSPARENT2: Transparent Type A 2"},
    {75, "_DEA_RATS_PPS: RATS and PPS"},
    {76, "_DE_FIND_CARD: RF Find Card"},
    {77, "_DE_UID_GET: Get UID"},
    {78, "_DE_UID_SET: Set UID"},
    {80, "_DEC_TRANSPARENT: Transparent FeliCa"},
    {81, "_DEC_POLLING_NOENC: FeliCa Polling"},
    {82, "_DEC_READ_NOENC: FeliCa Read without Encryption"},
    {83, "_DEC_WRITE_NOENC: FeliCa Write without Encryption"},
    {86, "_FELICA_SAM_AUTH: FeliCa SAM Authentication"},
    {87, "_FELICA_MUTUAL_AUTH: FeliCa Mutual Authentication"},
    {88, "_FELICA_MUTUAL_AUTH_RWSAM: FeliCa Mutual Authentication with RW SAM"},
    {89, "_FELICA_COMMAND: FeliCa Command"},
    {96, "_DEB_TRANSPARENT: Transparent Type B"},
    {97, "_DE_APDU: Send APDU"},
    {98, "_DE_EXIST_CHK: Check Card Presence"},
    {104, "_SPARAMETER_ACTIVATE: Activate S-Parameters"},
    {105, "_DE_AFCMI: AFC MI Command"},
    {107, "_NFC_TAG_TRANSPARENT: Transparent NFC Tag"},
    {110, "_DEB_TRANSPARENT2: Transparent Type B 2"},
    {112, "_DED_INVENTORY: ISO 15693 Inventory"},
    {113, "_DED_SELECT: ISO 15693 Select"},
    {114, "_DED_READ: ISO 15693 Read"},
    {115, "_DED_WRITE: ISO 15693 Write"},
    {116, "_DED_TRANSPARENT: Transparent ISO 15693"},
    {117, "_DED_TRANSPARENT2: Transparent ISO 15693 2"},
    {118, "_DED_TRANSPARENT_I: Transparent ISO 15693 Inventory"},
    {120, "_DED_NEXTSLOT: ISO 15693 Next Slot"},
    {122, "_DE_RW_WRITE: Reader Memory Write"},
    {123, "_DE_RW_READ: Reader Memory Read"},
    {124, "_DE_RW_LCD: Reader LCD Control"},
    {125, "_DE_RW_RTC: Reader Clock"},
    {126, "_DED_WRITE8: ISO 15693 Write 8 Bytes"},
    {131, "_DE_FIND_TAGS: RF Find Tags"},
    {144, "_NFC_INIT: NFC Initialise"},
    {145, "_NFC_INITIATOR_COMM: NFC Initiator Exchange"},
    {146, "_NFC_TARGET_COMM: NFC Target Exchange"},
    {147, "_NFC_CARD_MODE: NFC Card Mode"},
    {148, "_NFC_ISTART: NFC Initiator Start"},
    {149, "_NFC_TSTART: NFC Target Start"},
    {150, "_NFC_SEND_DATAI: NFC Send Data as Initiator"},
    {151, "_NFC_SEND_DATAT: NFC Send Data as Target"},
    {152, "_NFC_STOP: NFC Stop"},
    {153, "_NFC_GET_TARGET: NFC Get Target"},
    {154, "_NFC_SET_TARGET: NFC Set Target"},
    {155, "_NFC_GET_TARGET_STATE: NFC Get Target State"},
    {156, "_NFC_SET_TARGET_STATE: NFC Set Target State"},
    {157, "_NFC_NDEF_TAG: NFC NDEF Tag"},
    {158, "_NFC_TAG_COMMAND: NFC Tag Command"},
    {176, "_LLC_Transceive_PDU: LLC Transceive PDU"},
    {181, "_LLC_GET_PDU: LLC Get PDU"},
    {182, "_LLC_SET_PDU: LLC Set PDU"},
    {187, "_LLC_TAG_EMU: LLC Tag Emulation"},
    {188, "_LLC_CO_BATCH: LLC Connection Batch"},
    {190, "_LLC_MAC_ACTIVE: LLC MAC Activate"},
    {191, "_LLC_MAC_DEACTIVE: LLC MAC Deactivate"},
    {192, "_DE_CARD_PON: Contact Card Power On"},
    {193, "_DE_CARD_CASE1: Contact Card Case 1"},
    {194, "_DE_CARD_CASE2: Contact Card Case 2"},
    {195, "_DE_CARD_CASE3: Contact Card Case 3"},
    {196, "_DE_CARD_CASE4: Contact Card Case 4"},
    {197, "_DE_CARD_POFF: Contact Card Power Off"},
    {199, "_DE_CARD_T1BYPASS: Contact Card T=1 Bypass"},
    {200, "_DE_CARD_SPEED: Contact Card Speed"},
    {201, "_DE_CARD_APDU: Contact Card APDU"},
    {202, "_DE_CARD_EXIST: Contact Card Presence"},
    {203, "_DE_CARD_BYPASS: Contact Card Bypass"},
};

// Statuses from several sources share this table. Some of them are also returned by DirectCommand
// itself, without an answer from the library: the unknown API one when the entry point is not
// bound, the invalid send length one when the caller's length does not fit its data, and the small
// receive buffer one when the reported reply length does not fit the buffer.
const TCodeText kStatuses[] = {
    {0, "_DE_RESP_OK: Received correct response from card"},
    {1, "_DE_RESP_NO_DEVICE: No device found"},
    {2, "_DE_RESP_NO_RESP: No response from card"},
    {3, "_DE_RESP_BAD_CRC: CRC error in card response"},
    {4, "_DE_RESP_NO_CARD: Smart card is not inserted"},
    {5, "_DE_RESP_CARD_OFF: Smart card is powered off"},
    {6, "_DE_RESP_BAD_PARITY: Parity error in card response"},
    {7, "_DE_RESP_BAD_CMD_CODE: Unknown command code"},
    {8, "_DE_RESP_BAD_CHECK_BYTE: Check byte error in card response"},
    {10, "_DE_RESP_CMD_NOT_AUTH: This command is not authenticated"},
    {11, "_DE_RESP_BAD_BITCOUNT: Wrong number of bits from card"},
    {12, "_DE_RESP_PROTOCOL_LEN: Wrong command length"},
    {15, "_DE_RESP_WRITE_ERR: Error occured when it write data to MIFARE card"},
    {16, "_DE_RESP_INC_ERR: Error occured when it increment MIFARE value"},
    {17, "_DE_RESP_DEC_ERR: Error occured when it decrement MIFARE value"},
    {18, "_DE_RESP_READ_ERR: Error occured when it read data from MIFARE card"},
    {19, "_DE_RESP_FIFO_OVERFLOW: Reader FIFO overflow"},
    {21, "_DE_RESP_FRAME_ERR: Framing error in card response"},
    {23, "_DE_RESP_UNSUPP_CMD: Command not supported by this reader"},
    {24, "_DE_RESP_DATA_COLLISION_ERR: Data collision between cards"},
    {25, "_DE_RESP_RF_CHIP_ERR: RF chip error"},
    {33, "_DE_RESP_CHAIN_LIMIT_OVERFLOW: Chaining limit exceeded"},
    {34, "_DE_RESP_ACK_DESELECT: Card deselected"},
    {35, "_DE_RESP_RETRY_COUNT_OVERFLOW: Retry count exceeded"},
    {49, "_DE_RESP_RX_BUF_TOO_SMALL: Receive buffer too small"},
    {50, "_DE_RESP_RX_BUF_OVERFLOW: Receive buffer overflow"},
    {51, "_DE_RESP_NFC_RF_NOT_READY: NFC RF not ready"},
    {52, "_DE_RESP_PROTOCOL_ERR: Protocol error"},
    {55, "_DE_RESP_NFC_BAD_DATA: NFC bad data"},
    {60, "_DE_RESP_NFC_WRONG_PARAM: NFC wrong parameter"},
    {61, "_DE_RESP_NFC_BAD_PARAM: NFC bad parameter"},
    {63, "_DE_RESP_NFC_UNSUPP_CMD: NFC command not supported"},
    {64, "_DE_RESP_RF_NON_CONTACT: No contactless card in the field"},
    {65, "_DE_RESP_NOT_ACK: Not acknowledged"},
    {66, "_DE_RESP_NAK: Negative acknowledge"},
    {76, "_DE_RESP_TEMPERATURE_ERR: Reader temperature error"},
    {100, "_DE_RESP_NOT_IMPLEMENTED: Not implemented"},
    {109, "_DE_RESP_FIFO_WRITE_ERR: Reader FIFO write error"},
    {123, "_DE_RESP_DATA_BEYOND_LIMIT: Data beyond limit"},
    {124, "_DE_RESP_COMMAND_VALUE_ERR: Command value error"},
    {144, "_DE_RESP_MODE_VALUES_DIFFER: Mode values differ"},
    {145, "_DE_RESP_SPEED_VALUES_DIFFER: Speed values differ"},
    {146, "_DE_RESP_ABNORMAL_CONTACT: Abnormal card contact"},
    {147, "_DE_RESP_TIMEOUT: There is no response before time-out value"},
    {148, "_DE_RESP_RETRY_ERR: Retry error"},
    {149, "_DE_RESP_DATA_OUT_OF_SCOPE: Data out of scope"},
    {150, "_DE_RESP_DISCONNECTED_MODE: Disconnected mode"},
    {151, "_DE_RESP_DID_SETTINGS_DIFFER: DID settings differ"},
    {152, "_DE_RESP_NO_PDU: No PDU"},
    {160, "_DE_RESP_LLC_MAC_ACT_ERR: LLC MAC activation error"},
    {161, "_DE_RESP_LLC_CONNECT_NORESP: LLC no response to connect"},
    {162, "_DE_RESP_LLC_SYMMETRY_NORESP: LLC no response to symmetry"},
    {163, "_DE_RESP_LLC_INFO_NORESP: LLC no response to information"},
    {164, "_DE_RESP_LLC_RXREADY_NORESP: LLC no response to receive ready"},
    {165, "_DE_RESP_LLC_DISCONN_NORESP: LLC no response to disconnect"},
    {166, "_DE_RESP_LLC_MAC_DEACT_ERR: LLC MAC deactivation error"},
    {167, "_DE_RESP_NOCHANGE_ERR: Nothing changed"},
    {168, "_DE_RESP_TYPE3_CHECKSUM_ERR: Type 3 checksum error"},
    {169, "_DE_RESP_LLC_NO_TARGET_DATA: LLC no target data"},
    {170, "_DE_RESP_LLC_PDU_SEND_ERR: LLC PDU send error"},
    {171, "_DE_RESP_MAGIC_NUMBER_ERR: Magic number error"},
    {172, "_DE_RESP_LLC_PDU_LENGTH_ERR: LLC PDU length error"},
    {240, "_DE_UNKNOWN_API: No API function loaded for this operation"},
    {1000, "_APP_INVALID_PORT: APP - Invalid Port number"},
    {1001, "_APP_STX_ERROR: APP - STX error"},
    {1002, "_APP_INVALID_LENGTH_ERROR: APP - Invalid length"},
    {1003, "_APP_TIMEOUT_ERROR: APP - Timeout"},
    {1004, "_APP_CRC_ERROR: APP - CRC error"},
    {1005, "_APP_LRC_ERROR: APP - LRC error"},
    {1006, "_APP_RW_ERROR: APP - Read/write error"},
    {1007, "_APP_ETX_ERROR: APP - ETX error"},
    {1008, "_APP_USB_WRITE_ERROR: APP - USB write error"},
    {1009, "_APP_USB_READ_ERROR: APP - USB read error"},
    {1010, "_APP_INVALID_SENDDATA_LEN: APP - Invalid send data length"},
    {1011, "_APP_INVALID_SENDBUF_SIZE: APP - Invalid send buffer size"},
    {1012, "_APP_TOO_SMALL_RECVBUF: APP - Receive buffer too small"},
    {1013, "_APP_SENDBUF_OVERFLOW: APP - Send buffer overflow"},
};

// Linear search in which the first row with the code wins. An unknown code gives null, which both
// callers turn into an empty text.
const char* findText(const TCodeText* table, size_t count, int32_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            return table[i].text;
    return nullptr;
}

// Only the low byte is kept, so the result has two digits whatever the value: 9 gives "09" and
// 0x1FF gives "FF". The command strings rely on this fixed width, as their fields follow each
// other without separators.
QString hex2(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
QString hex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

// Numbers blocks across the whole card, counting four to a sector: sector 2, block 1 is 2 * 4 + 1
// = 9.
int32_t blockNumber(int32_t sector, int32_t block) { return sector * 4 + block; }

// The message about a missing library must be read: no poll answers for
// the user while it shows.
void showLibraryMissing()
{
    // The non-breaking space keeps the last two words together when the message wraps.
    const QString text = QStringLiteral("RFID API DLL missing - please contact") + QChar(0x00A0) + QStringLiteral("support");
    TStockPollScope unanswered{TStockPoll()};
    PrintServices().ShowInfo(text, QStringLiteral("RFID Problem"), QString());
}

// True when the name, joined to a folder, can only mean an entry directly in that folder. Both
// kinds of slash are refused, as are the two dot names and an empty name, which would leave just
// the folder itself.
bool plainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

// ------------------------------------------------------------ TRFIDDualiReader

QString TRFIDDualiReader::StatusText(int32_t status) const { return TRFIDDualiDecode::RespToText(status, this); }

// Looks for a card and takes over its ID. The device is opened afresh for each call, which also
// switches the RF field on, so a reader that was unplugged in between is picked up again.
bool TRFIDDualiReader::GetTarget()
{
    if (!OpenDevice())
        return false;
    QByteArray reply;
    const int32_t status = sendCommand(_DE_FIND_CARD, QStringLiteral("04 00 00 00 00"), reply, 3000);
    // Cleared before the status is looked at, so a search that finds no card does not leave the ID
    // of an earlier one behind.
    sCardID.clear();
    MF_ID = 0;
    if (status != 0)
        return false;
    // The ID is taken from bytes 2 to 5 of the reply, so anything under 6 bytes cannot hold it.
    if (reply.size() < 6) {
        Log(QStringLiteral("GetTarget reply of %1 bytes holds no card ID").arg(reply.size()));
        return false;
    }
    const QByteArray id = reply.mid(2, 4);
    // One character for each raw byte, not hex digits; Latin-1 maps all 256 byte values one to
    // one, so nothing is lost.
    sCardID = QString::fromLatin1(id);
    // The first byte ends up highest: 04 A1 B2 C3 becomes 0x04A1B2C3. The cast to unsigned
    // matters, as a negative char such as 0xA1 would otherwise set all the bits above it.
    for (char b : id)
        MF_ID = (MF_ID << 8) | uint8_t(b);
    if (LogRFData())
        Log(QStringLiteral("GetTarget CardID=\"") + HexCardID() + QStringLiteral(", MF_ID = ") + hex8(MF_ID));
    return true;
}

// Puts a key into a slot of the reader for a later MFAuth with the same type and slot. The key is
// hex text already and is appended as it is: type 0 and slot 1 send "0001" followed by the key's
// digits.
bool TRFIDDualiReader::LoadKey(const QString& key, int32_t keySlot, int32_t keyType)
{
    QByteArray reply;
    return sendCommand(_DEA_LOADKEY, hex2(keyType) + hex2(keySlot) + key, reply, 3000) == 0;
}

// Authenticates one block with a key that LoadKey has stored; the command carries only the key's
// type and slot. Type 0, slot 3, sector 2, block 1 send "01000309", the last byte being the block
// number counted over the card. A failure is logged only if the caller asks for it and RF logging
// is on.
bool TRFIDDualiReader::MFAuth(int32_t keySlot, int32_t keyType, int32_t sector, int32_t block, bool logFailure)
{
    QByteArray reply;
    const int32_t n = blockNumber(sector, block);
    const int32_t status =
        sendCommand(_DEA_REQ_ANTI_AUTH, QStringLiteral("01") + hex2(keyType) + hex2(keySlot) + hex2(n), reply, 3000);
    if (status == 0)
        return true;
    // The key type and slot only: the key itself never reaches a log.
    if (logFailure && LogRFData())
        Log(QStringLiteral("MFAuth ") + hex2(keyType) + QStringLiteral(" key ") + hex2(keySlot) +
            QStringLiteral(" Sector ") + hex2(sector) + QStringLiteral(" Block ") + hex2(block) + QStringLiteral(" (") +
            hex8(uint32_t(n)) + QStringLiteral(")") + QStringLiteral(" failed:") + StatusText(status));
    return false;
}

// Needs a successful MFAuth for the block beforehand. The block is addressed by its number on the
// card, so sector 1, block 3 sends "07".
bool TRFIDDualiReader::ReadBlock(int32_t sector, int32_t block, QByteArray& data)
{
    return sendCommand(_DEA_READ, hex2(blockNumber(sector, block)), data, 3000) == 0;
}

// Returns the number of bytes written, 16, or 0 on failure. It does not authenticate, so MFAuth
// must have succeeded for the block.
int32_t TRFIDDualiReader::WriteBlock(int32_t sector, int32_t block, const QByteArray& data)
{
    // The message is the block number in one byte followed by exactly 16 data bytes, which makes
    // the 17 passed below. Shorter data is filled up with zero bytes and longer data is cut: 5
    // bytes for sector 1, block 2 go out as 06, the 5 bytes and 11 zeros.
    QByteArray buffer(1, char(blockNumber(sector, block)));
    buffer += data.left(16).leftJustified(16, '\0');
    QByteArray reply;
    // Logging is off just for this command. The former setting is put back before the status is
    // evaluated, so success and failure both restore it.
    const bool logging = FisLogging;
    FisLogging = false;
    const int32_t status = DirectCommand(_DEA_WRITE, buffer, 17, reply, 3000);
    FisLogging = logging;
    return status == 0 ? 16 : 0;
}

// The block is read only after the authentication has succeeded; if that fails, data keeps what
// the caller passed in.
bool TRFIDDualiReader::ReadData(QByteArray& data, int32_t keySlot, int32_t keyType, int32_t sector, int32_t block)
{
    return MFAuth(keySlot, keyType, sector, block, true) && ReadBlock(sector, block, data);
}

// Authenticates, writes, then reads the block back under the same authentication. False does not
// mean that the card is unchanged: the write may have gone through and only the reading back or
// the comparison failed.
bool TRFIDDualiReader::WriteData(const QByteArray& data, int32_t keySlot, int32_t keyType, int32_t sector,
                                 int32_t block)
{
    if (!MFAuth(keySlot, keyType, sector, block, true) || WriteBlock(sector, block, data) <= 0)
        return false;
    // A write counts only when the card gives the same bytes back.
    QByteArray back;
    // The length is checked first because the comparison reads data.size() bytes from both
    // buffers.
    if (!ReadBlock(sector, block, back) || back.size() < data.size())
        return false;
    // Only the caller's bytes are compared; the zeros that WriteBlock adds to short data are not.
    return std::memcmp(back.constData(), data.constData(), size_t(data.size())) == 0;
}

// Asks the reader for its version and returns an empty string when the device does not open or the
// command fails; the log tells the two apart.
QString TRFIDDualiReader::GetAPIVersion()
{
    QString result;
    if (!OpenDevice()) {
        Log(QStringLiteral("GetAPIVersion failed - unable to open device"));
        return result;
    }
    QByteArray reply;
    const int32_t status = sendCommand(_DE_VERSION, QString(), reply, 3000);
    if (status == 0) {
        result = plat::FromAnsi(reply);
        Log(QStringLiteral("GetAPIVersion version (l=%1) \"").arg(result.size()) + result + QLatin1Char('"'));
    } else {
        Log(QStringLiteral("GetAPIVersion failed - \"") + StatusText(status));
    }
    return result;
}

// Sound on and sound off are separate commands, so the pause between them decides how long the
// tone lasts.
void TRFIDDualiReader::Beep()
{
    if (!OpenDevice()) {
        Log(QStringLiteral("Buzzer - device open failed"));
        return;
    }
    auto buzz = [this](const QString& what, const QString& data) {
        QByteArray reply;
        const int32_t status = sendCommand(_DE_BUZZER, data, reply, 500);
        Log(what + (status == 0 ? QStringLiteral(" done") : QStringLiteral(" failed - \"") + StatusText(status)));
    };
    buzz(QStringLiteral("Buzzer On"), QStringLiteral("00"));
    PrintServices().ProcessMessages(100);
    // Sent whatever came of the first command, so a lost reply to "on" does not keep "off" from
    // going out.
    buzz(QStringLiteral("Buzzer Off"), QStringLiteral("01"));
}

// ------------------------------------------------------------ TRFIDDuAPIReader

QString TRFIDDuAPIReader::LibraryFileName()
{
    // Trimmed, so blanks around the stored name do no harm. A setting of blanks only becomes
    // empty, which plainFileName refuses, and the default name is not tried in its place.
    return PrintServices()
        .ReadString(QStringLiteral("settings\\Options"), QStringLiteral("RFIDReaderLibrary"),
                    QString::fromLatin1(DefaultLibraryFileName))
        .trimmed();
}

// Loads the library and binds its entry points. No port is opened here; that waits for OpenDevice.
TRFIDDuAPIReader::TRFIDDuAPIReader()
{
    // Loading also needs a QCoreApplication, as the program folder is asked of it. RTLD_NOW
    // resolves the library's undefined functions at once, so a missing dependency shows up here
    // and not in the middle of a command, and RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later.
    const QString name = LibraryFileName();
    // Only the program's own folder: a name that points elsewhere would load
    // whatever code lies there.
    if (!plainFileName(name))
        Log(QStringLiteral("RFID API library name \"") + name + QStringLiteral("\" is not a file name of the program folder"));
    else if (QCoreApplication::instance())
        APIHandle = dlopen(QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name).constData(),
                           RTLD_NOW | RTLD_LOCAL);
    // A refused name, a missing application object and a failed load all end here, with the same
    // message to the user. The object still exists afterwards, but OpenDevice returns false
    // without a handle.
    if (!APIHandle) {
        Log(QStringLiteral("Unable to load RFID API DLL"));
        showLibraryMissing();
        return;
    }
    // A missing entry point is logged and stays null instead of failing the construction. Each use
    // therefore tests its pointer first: OpenDevice then finds no port, DirectCommand returns the
    // unknown API status, and LibraryText gives no text.
    auto bind = [this](const char* entry) {
        void* p = dlsym(APIHandle, entry);
        if (!p)
            Log(QStringLiteral("API load failed for ") + QLatin1String(entry));
        return p;
    };
    OpenComm = reinterpret_cast<TOpenComm>(bind("DE_InitPort"));
    CloseComm = reinterpret_cast<TCloseComm>(bind("DE_ClosePort"));
    ByPassCommand = reinterpret_cast<TDE_ByPassCommand>(bind("DE_ByPassCommand"));
    GetErrMsg = reinterpret_cast<TGetErrMsg>(bind("GetErrMsg"));
}

// The library stays loaded: nothing may call into it after an unload.
TRFIDDuAPIReader::~TRFIDDuAPIReader() { ClosePort(); }

// Port number 0 stands for no open port; OpenDevice stores only numbers from 100 to 199, so the
// two cannot be confused. Calling this twice is harmless, since the number is reset on the first
// call.
void TRFIDDuAPIReader::ClosePort()
{
    if (PortNo != 0 && CloseComm)
        CloseComm(PortNo);
    PortNo = 0;
}

// Opens the first port that answers and switches the RF field on; true only if both succeed.
bool TRFIDDuAPIReader::OpenDevice()
{
    if (!APIHandle)
        return false;
    ClosePort(); // a reader plugged in again is found on a fresh opening
    // Starts outside the accepted range of 100 to 199, so without a bound OpenComm the check after
    // the loop fails.
    int32_t result = _DE_UNKNOWN_API;
    // Ports 100 to 120 are tried in turn, and a result of 100 or more ends the search. If none
    // answers, the last result is below 100 and is refused below; a result above 199 ends the
    // search too, but is no port number either.
    if (OpenComm)
        for (int32_t port = 100; port <= 120; ++port) {
            result = OpenComm(port, 115200);
            if (result >= 100)
                break;
        }
    if (result < 100 || result > 199)
        return false;
    // Must be set before the RF command, because DirectCommand hands this number to the library.
    // If that command fails the port stays open, and the next OpenDevice or the destructor closes
    // it.
    PortNo = result;
    QByteArray reply;
    return sendCommand(_DE_RFON, QString(), reply, 100) == 0;
}

// Sends one command with the first length bytes of data and returns its status. The reply is
// emptied at the start and filled only on success, so after an error it never holds bytes of an
// earlier command.
int32_t TRFIDDuAPIReader::DirectCommand(uint8_t command, const QByteArray& data, int32_t length, QByteArray& reply,
                                        int32_t timeout)
{
    reply.clear();
    if (!ByPassCommand)
        return _DE_UNKNOWN_API;
    // The library gets a bare pointer and a length, so a length beyond the data would make it read
    // past the end of the array. Zero is allowed, for commands without data.
    if (length < 0 || length > data.size()) {
        Log(TRFIDDualiDecode::CMDToText(command) + QStringLiteral(" given %1 of %2 data bytes").arg(length).arg(data.size()));
        return _APP_INVALID_SENDDATA_LEN;
    }
    std::array<uint8_t, ReplyBufferSize> buffer{};
    // Goes in as the size of the buffer and comes back as the number of bytes the library reports
    // for the reply.
    int32_t replyLength = ReplyBufferSize;
    const int32_t status = ByPassCommand(PortNo, length, command, reinterpret_cast<const uint8_t*>(data.constData()),
                                         &replyLength, buffer.data(), timeout);
    // Raw data is never logged, only what was asked and how it ended.
    if (FisLogging)
        Log(QStringLiteral("DirectCommand ") + TRFIDDualiDecode::CMDToText(command) + QStringLiteral(" status ") +
            StatusText(status));
    // On an error the reported length and the buffer are not looked at.
    if (status != 0)
        return status;
    // The reported length decides how many bytes are copied below, so it has to lie within the
    // buffer first.
    if (replyLength < 0 || replyLength > ReplyBufferSize) {
        Log(TRFIDDualiDecode::CMDToText(command) + QStringLiteral(" reply length %1 beyond the %2-byte buffer")
                                                      .arg(replyLength)
                                                      .arg(ReplyBufferSize));
        return _APP_TOO_SMALL_RECVBUF;
    }
    // A reported length of 17 gives a reply of 16 bytes. Lengths 0 and 1 leave the reply empty,
    // and the command still counts as successful.
    if (replyLength > 1) // the first byte is the library's, not the reply's
        reply = QByteArray(reinterpret_cast<const char*>(buffer.data()) + 1, replyLength - 1);
    return 0;
}

// Fetches the library's own wording for a status. False leaves text as it was.
bool TRFIDDuAPIReader::LibraryText(int32_t status, QString& text) const
{
    if (!GetErrMsg)
        return false;
    std::array<char, ErrorTextSize> buffer{};
    GetErrMsg(status, buffer.data());
    // The library is not told the size of the buffer, so the terminating zero is searched for
    // within its bounds before the content is used as a string. If the library writes nothing, the
    // zeroed buffer gives an empty text and still true.
    const void* end = std::memchr(buffer.data(), 0, buffer.size());
    if (!end)
        return false;
    text = plat::FromAnsi(QByteArray(buffer.data(), int(static_cast<const char*>(end) - buffer.data())));
    return true;
}

// ------------------------------------------------------------ TRFIDDualiDecode

QString TRFIDDualiDecode::CMDToText(int32_t code)
{
    // The code follows the text in hex: 16 gives "_DE_RFON: RF ON ($10)". An unknown command gives
    // an empty string, without its number.
    const char* text = findText(kCommands, std::size(kCommands), code);
    return text ? QString::fromLatin1(text) + QStringLiteral(" ($") + hex2(code) + QLatin1Char(')') : QString();
}

QString TRFIDDualiDecode::RespToText(int32_t code, const TRFIDReader* reader)
{
    // The text of the table comes first, then " :: " and the library's wording if the reader can
    // supply one. A null reader or one of another class fails the cast and adds nothing. A code
    // that only the library knows gives a text that begins with the separator.
    const char* known = findText(kStatuses, std::size(kStatuses), code);
    QString text = known ? QString::fromLatin1(known) : QString();
    QString library;
    if (auto* api = dynamic_cast<const TRFIDDuAPIReader*>(reader); api && api->LibraryText(code, library))
        text += QStringLiteral(" :: ") + library;
    return text;
}
