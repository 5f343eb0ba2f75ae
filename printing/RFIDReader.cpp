/*
 * Holds the device-independent half of tag handling: it picks the key text for each slot, loads
 * the slots, and gives blank sectors a trailer with the private keys. Whatever reaches the device
 * goes through the virtual calls of a subclass, so the constructor only fills the key list and the
 * logger, and LoadKeys is for a device already opened. InitCard tries the transport key first and
 * lets the outcome decide whether SetSectorKey runs over the sectors.
 */
#include "printing/RFIDReader.h"

#include "foundation/Utils.h"
#include "printing/options/PrintServices.h"

#include <QRegularExpression>

TRFIDReader* RFIDReader = nullptr;

const char* const DefaultTagSectorKeyA = "4E 7A 21 C9 B3 58";
const char* const DefaultTagSectorKeyB = "A7 16 E2 3D 9F 04";

namespace {

const QString kObfuscation = QStringLiteral("settings\\Obfuscation");
// Data blocks read with A or B and written with B only; the trailer's keys
// and access bits changed with B only.
const QString kAccessBits = QStringLiteral("78 77 88");
const QString kTrailerByte9 = QStringLiteral("69");

QByteArray hexBytes(const QString& hex) { return HexToString(hex).toLatin1(); }

} // namespace

QString RFIDSectorKey(int32_t slot)
{
    const bool a = slot == RFIDSlotRead;
    const QString def = QString::fromLatin1(a ? DefaultTagSectorKeyA : DefaultTagSectorKeyB);
    const QString text = PrintServices()
                             .ReadString(kObfuscation, a ? QStringLiteral("TagSectorKeyA") : QStringLiteral("TagSectorKeyB"),
                                         def)
                             .trimmed()
                             .toUpper();
    // The text is already trimmed and upper-cased, so "aa bb cc dd ee ff" passes, while the same
    // digits without blanks, or with two blanks between pairs, give the default.
    static const QRegularExpression sixPairs(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2}){5}$"));
    if (sixPairs.match(text).hasMatch())
        return text;
    PrintServices().Dump(QStringLiteral("RFID"), QStringLiteral("Sector key setting is not six hex pairs; default used"));
    return def;
}

TRFIDReader::TRFIDReader()
{
    FLogger = [](const QString& text) { PrintServices().Dump(QStringLiteral("RFID"), text); };
    FisLogging = PrintServices().HasFeature(featLOGRFDATA);
    // The position in this list is the slot number, so the order must match the RFIDSlot
    // constants. The settings are read once here; a changed key needs a new reader.
    FKeys << QStringLiteral("FF FF FF FF FF FF") << RFIDSectorKey(RFIDSlotRead) << RFIDSectorKey(RFIDSlotWrite)
          << QStringLiteral("A0 A1 A2 A3 A4 A5") << QStringLiteral("00 00 00 00 00 00");
}

TRFIDReader::~TRFIDReader() = default;

bool TRFIDReader::WriteData(const QByteArray&, int32_t, int32_t, int32_t, int32_t) { return false; }

bool TRFIDReader::ReadData(QByteArray&, int32_t, int32_t, int32_t, int32_t) { return false; }

void TRFIDReader::Log(const QString& text) const
{
    if (FLogger)
        FLogger(QStringLiteral(":rfid:") + text);
}

QString TRFIDReader::HexCardID() const { return StringToHex(sCardID, QString()); }

QString TRFIDReader::GetKey(int32_t slot) const
{
    if (slot < 0 || slot >= FKeys.size())
        return QStringLiteral("FF FF FF FF FF FF");
    return FKeys[slot];
}

bool TRFIDReader::LoadKeys()
{
    // Each key goes in under both types, so a slot can later authenticate as A or B. The first
    // failure leaves the remaining slots unloaded.
    for (int32_t slot = 0; slot < GetKeyCount(); ++slot)
        if (!LoadKey(FKeys[slot], slot, RFIDKeyA) || !LoadKey(FKeys[slot], slot, RFIDKeyB))
            return false;
    return true;
}

bool TRFIDReader::SameId(const QString& id) { return GetTarget() && sCardID == id; }

int32_t TRFIDReader::sendCommand(uint8_t command, const QString& hex, QByteArray& reply, int32_t timeout)
{
    // The data may carry a key: the exchange is never logged.
    const QByteArray data = hexBytes(hex);
    const bool logging = FisLogging;
    FisLogging = false;
    const int32_t status = DirectCommand(command, data, int32_t(data.size()), reply, timeout);
    FisLogging = logging;
    return status;
}

bool TRFIDReader::InitCard()
{
    // Sector 3 stands for the whole tag. Failure with the transport key is normal for a tag set up
    // before, so it is not logged.
    if (!MFAuth(RFIDSlotTransport, RFIDKeyA, 3, 3, false))
        return MFAuth(RFIDSlotRead, RFIDKeyA, 3, 3, true); // set up before
    for (int32_t sector = 3; sector <= 14; ++sector)
        if (!SetSectorKey(sector))
            return false;
    return true;
}

bool TRFIDReader::SetSectorKey(int32_t sector)
{
    const QString prefix = QStringLiteral("SetSectorKey sector %1 ").arg(sector);
    if (!MFAuth(RFIDSlotTransport, RFIDKeyA, sector, 3, true)) {
        const bool setUp = MFAuth(RFIDSlotRead, RFIDKeyA, sector, 3, true);
        if (!setUp)
            Log(prefix + QStringLiteral("failed to authenticate - tag not usable"));
        return setUp;
    }
    QByteArray current;
    // The bytes read are not used; a failed read keeps the trailer from being written.
    if (!ReadBlock(sector, 3, current)) {
        Log(prefix + QStringLiteral("failed to read block 3"));
        return false;
    }
    // 6 + 3 + 1 + 6 bytes make the 16 of one block, the count checked below.
    const QByteArray trailer =
        hexBytes(GetKey(RFIDSlotRead)) + hexBytes(kAccessBits) + hexBytes(kTrailerByte9) + hexBytes(GetKey(RFIDSlotWrite));
    return WriteBlock(sector, 3, trailer) == 16;
}
