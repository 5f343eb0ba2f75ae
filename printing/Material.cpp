/*
 * Keeps the record of one box of label stock, does its quantity arithmetic, and carries it to and
 * from an RFID tag. The tag holds the record three times, in zones four sectors apart; each zone
 * is read or written field by field, with Sector and Block as a cursor that every block moves on.
 * ReadZone picks the layout from the version bytes and notes where the used counts lie.
 * WriteUsedData relies on that note, so a successful read or a full write has to come before it.
 * DoReadData settles which of the three copies is believed.
 */
#include "printing/Material.h"

#include "foundation/FileUtil.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Rtl.h"
#include "printing/FiledTag.h"
#include "printing/RFIDReader.h"
#include "printing/StockLog.h"

#include <QStringList>

#include <cmath>

const char* const MaterialLinkAddress = "https://www.orlenby.com/go/";
const char* const OlderVideoLinkAddress = "https://youtu.be/";

uint16_t TagDataKey()
{
    // The cast keeps the low 16 bits of the setting. A tag can only be read under the key it was
    // written with.
    return uint16_t(ReadPrintInteger(QStringLiteral("settings\\Obfuscation"), QStringLiteral("TagDataKey"),
                                     DefaultTagDataKey));
}

namespace {

constexpr int32_t kBlockSize = 16;

// Characters travel as their low bytes, and come back as codes 0-255.
QByteArray lowBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // A character above 255 loses its high byte for good: U+0141 travels as 0x41 and comes back as
    // A.
    for (QChar c : text)
        out += char(c.unicode() & 0xFF);
    return out;
}
QString fromBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// The two scrambles of a run of blocks, as one stream over the whole run.
QByteArray encodeRun(const QByteArray& plain)
{
    // The settings key goes on first and the tag key last; decodeRun takes them off in the
    // opposite order. A run has to be decoded over the same span it was encoded over, not block by
    // block.
    return ScrambleBytes(ScrambleBytes(plain, SettingsScrambleKey()), TagDataKey());
}
QByteArray decodeRun(const QByteArray& raw)
{
    return UnscrambleBytes(UnscrambleBytes(raw, TagDataKey()), SettingsScrambleKey());
}

// The cast keeps bytes above 127 positive: 0xC8 is 200, where a signed char would give -56.
uint8_t byteAt(const QByteArray& b, int i) { return uint8_t(b[i]); }

// Unsigned big-endian: the value's low bytes, most significant first.
int32_t getNumber(const QByteArray& b, int at, int size)
{
    // Bytes 01 86 A0 give 1, then 390, then 100000.
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | byteAt(b, at + i);
    return int32_t(v);
}
// Fills from the last byte back, so 300 in three bytes becomes 00 01 2C. The array must already
// reach at + size, and a value too large for size keeps only its low bytes.
void putNumber(QByteArray& b, int at, int size, int64_t value)
{
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        b[at + i] = char(value & 0xFF);
}

// A decimal number at 1-based characters [start, start + length) of an
// older-layout field; the default when missing or not a number.
int32_t decimalAt(const QString& text, int start, int length, int32_t def)
{
    const QString s = text.mid(start - 1, length).trimmed();
    if (s.isEmpty())
        return def;
    // Digits are checked by hand because toLongLong would also take a sign; "-5" gives the
    // default.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return def;
    bool ok = false;
    // Parsed in 64 bits so that a number too large for the result, such as 9999999999, is noticed
    // and gives the default instead of wrapping.
    const int64_t v = s.toLongLong(&ok);
    return ok && v <= INT32_MAX ? int32_t(v) : def;
}

// Two counts share one byte on the tag, so each is held to 0-15; 18 is stored as 15.
int32_t nibble(int32_t v) { return v < 0 ? 0 : v > 15 ? 15 : v; }

// Exactly four characters, cut or padded with spaces, so that the three codes stay at offsets 0, 4
// and 8. ReadZone trims the padding off again.
QByteArray linkCode(const QString& code) { return lowBytes(code.left(4).leftJustified(4, QLatin1Char(' '))); }

// The version bytes also tell readers the layout: a record is always
// written in the current one, so its version is never put below the first
// version of that layout, nor above the last one readers take as current.
void putLayoutVersion(QByteArray& b, const TVersionNumber& v)
{
    TVersionNumber w(v);
    if (w.VersionCompare(5, 6, 0, 29) < 0)
        w = TVersionNumber(5, 6, 0, 29);
    else if (w.VersionCompare(10, 0, 0, 0) > 0)
        w = TVersionNumber(10, 0, 0, 0);
    b[0] = char(w.FMaj);
    b[1] = char(w.FMin);
    b[2] = char(w.FRel);
    b[3] = char(w.FBld);
}

} // namespace

// ---------------------------------------------------------------- TMaterial

TMaterial::TMaterial() : FVersion(std::make_unique<TVersionNumber>()), FBox(std::make_unique<TBox>())
{
    // The box has to exist by now, since Clear may empty it.
    TMaterial::Clear();
}

TMaterial::~TMaterial() = default;

void TMaterial::Clear()
{
    FSource = TMaterialNew;
    FTagID.clear();
    FVersion = std::make_unique<TVersionNumber>();
    FOrderCode.clear();
    FSoftware.clear();
    FDescription.clear();
    FQuantity = 0;
    FBatchCode.clear();
    FPageHeight = 0;
    FnVertical = 0;
    FnHorizontal = 0;
    FLong = 0;
    // Tenths of a percent, as ComputeAbsQty divides by 1000: 100 allows 10% on top of the
    // quantity.
    FBuffer = 100;
    FInUse = false;
    FLeadinPrinted = true;
    FOEMStamp = 208;
    // Without tagged stock the box keeps its one unlimited roll.
    if (PrintServices().HasFeature(featRFID))
        FBox->Clear();
    FURLYouTube.clear();
    FURLBuyUK.clear();
    FURLBuyUS.clear();
    FAbsQty = 0;
    FDateStamp = plat::Now();
    FStampedBy.clear();
    FWastage = 1;
}

void TMaterial::Assign(const TMaterial& source)
{
    if (&source == this)
        return;
    FSource = source.FSource;
    FTagID = source.FTagID;
    FOrderCode = source.FOrderCode;
    FSoftware = source.FSoftware;
    FDescription = source.FDescription;
    FQuantity = source.FQuantity;
    FBatchCode = source.FBatchCode;
    FPageHeight = source.PageHeight();
    FnVertical = source.FnVertical;
    FnHorizontal = source.FnHorizontal;
    FLong = source.FLong;
    FBuffer = source.FBuffer;
    // For stock measured by length the total is worked out afresh from the source's roll count;
    // for labels the stored figure is taken over.
    const int32_t absQty = source.ByLength() ? source.ComputeAbsQty(source.Box().Count()) : source.FAbsQty;
    // Each record owns its box and version, so their contents are copied and the two records stay
    // independent.
    FBox->Assign(*source.FBox);
    FInUse = source.FInUse;
    FLeadinPrinted = source.FLeadinPrinted;
    FVersion->Assign(*source.FVersion);
    FOEMStamp = source.FOEMStamp;
    FDateStamp = source.FDateStamp;
    FStampedBy = source.FStampedBy;
    FURLYouTube = source.FURLYouTube;
    FURLBuyUK = source.FURLBuyUK;
    FURLBuyUS = source.FURLBuyUS;
    FAbsQty = absQty;
    FWastage = source.FWastage;
}

std::shared_ptr<TMaterial> TMaterial::CloneMaterial() const
{
    // The class of the copy follows FSource, not the class of this object: a saved record becomes
    // a TFiledTagData, anything else a TRFIDTagData.
    if (FSource == TMaterialSaved) {
        auto saved = std::make_shared<TFiledTagData>();
        saved->Assign(*this);
        return saved;
    }
    auto copy = std::make_shared<TRFIDTagData>();
    copy->Assign(*this);
    return copy;
}

// Same kind of stock, not same box: identity, quantity, batch and used counts play no part.
bool TMaterial::Equals(const TMaterial& other) const
{
    return StripToAlphanumeric(FOrderCode, false) == StripToAlphanumeric(other.FOrderCode, false) &&
           StripToAlphanumeric(FSoftware, false) == StripToAlphanumeric(other.FSoftware, false) &&
           FnVertical == other.FnVertical && FnHorizontal == other.FnHorizontal && FOEMStamp == other.FOEMStamp;
}

// Looser than Equals, leaving out the order code and the labels per page; two records that are
// equal also match.
bool TMaterial::Matches(const TMaterial& other) const
{
    return StripToAlphanumeric(FSoftware, false) == StripToAlphanumeric(other.FSoftware, false) &&
           FOEMStamp == other.FOEMStamp;
}

int32_t TMaterial::Remaining() const
{
    // Counted against the nominal quantity, without the buffer: 1050 used of 1000 leaves 0, not a
    // negative number, even though the rolls may still hold some allowance.
    const int64_t left = int64_t(FQuantity) - TotalUsed();
    return left < 0 ? 0 : StockClamp(left);
}

int32_t TMaterial::LabelsPerPage() const
{
    // A missing count stands for one, so the result is at least 1 and can serve as a divisor.
    const int64_t down = FnVertical <= 0 ? 1 : FnVertical;
    return StockClamp(FnHorizontal <= 0 ? down : down * FnHorizontal);
}

int32_t TMaterial::GetUsed(int32_t roll) const
{
    if (TRoll* r = GetRoll(roll))
        return r->FUsed;
    StockDump(QStringLiteral("Trying to use material from unsupported Roll"), roll);
    return 0;
}

// Rolls are numbered from 1 but stored from 0. Any number outside the box gives null, which
// callers have to check.
TRoll* TMaterial::GetRoll(int32_t n) const
{
    return n >= 1 && n <= FBox->Count() ? FBox->Items(n - 1) : nullptr;
}

// The quantity plus the buffer, spread over the rolls. With 1000 labels, buffer 100, 4 rolls and 3
// labels per page, each roll is allowed 25, cut to 24 for whole pages, and the total is 1096.
int32_t TMaterial::ComputeAbsQty(int32_t rolls) const
{
    // Keeps the division below from meeting zero when the box is empty.
    if (rolls <= 0)
        rolls = 1;
    int64_t allowance = plat::RoundHalfEven(double(FQuantity) * FBuffer / (double(rolls) * 1000.0));
    // Whole pages only: the printer cannot stop inside one.
    const int32_t unit = ByLength() ? PageHeight() : LabelsPerPage();
    if (unit > 0)
        allowance -= allowance % unit;
    return StockClamp(FQuantity + rolls * allowance);
}

void TMaterial::CalcAbsQty(int32_t rolls) { FAbsQty = ComputeAbsQty(rolls); }

void TMaterial::SetAbsQty()
{
    const int32_t rolls = FBox->Count();
    CalcAbsQty(rolls);
    // Each roll gets an equal share, and the remainder of the division is dropped. With an empty
    // box the loop does not run, so nothing is divided by zero.
    for (int32_t i = 0; i < rolls; ++i)
        FBox->Items(i)->FAbsQty = FAbsQty / rolls;
}

void TMaterial::RollQty(int32_t quantity, int32_t rolls)
{
    // Changes only the record's totals; the shares held by the rolls stay as they are until
    // SetAbsQty.
    FQuantity = quantity;
    CalcAbsQty(rolls);
}

void TMaterial::Use(int32_t pages)
{
    // Pages become stock units here: page height for stock by length, labels per page otherwise.
    // The product is made in 64 bits so that it can be clamped instead of overflowing.
    FBox->Use(StockClamp(int64_t(pages) * (ByLength() ? PageHeight() : LabelsPerPage())));
}

// Rounds down, so 999 left of 1000 shows 99; a zero quantity shows 0.
int32_t TMaterial::PercentLeft() const { return FQuantity == 0 ? 0 : int32_t(int64_t(Remaining()) * 100 / FQuantity); }

double TMaterial::GetUnitQty(int32_t n) const
{
    // -1 asks for the record's whole quantity.
    if (n == -1)
        n = FQuantity;
    if (!ByLength())
        return n;
    // Lengths are held in thousandths of a metre and cut, not rounded, to two decimals: 12345
    // gives 12.34.
    return n / 1000 + ((n % 1000) / 10) / 100.0;
}

QString TMaterial::UnitText() const { return ByLength() ? QStringLiteral("metres") : QStringLiteral("labels"); }

bool TMaterial::WriteUsedRollData()
{
    // JobRolls counts the rolls of the job, while FNumber is the roll's place in the box, which
    // WriteUsedData needs. The first failure ends the loop, and counts already written stay
    // written.
    for (int32_t i = 1; i <= FBox->JobRolls(); ++i) {
        TRoll* r = FBox->GetUsedRoll(i);
        if (!r || !WriteUsedData(r->FNumber))
            return false;
    }
    return true;
}

bool TMaterial::WriteUsedData(int32_t)
{
    // Classes that store their counts override this; the base only logs the call and reports
    // success.
    StockDump(QStringLiteral("WriteUsedData not overriden. That is not correct!"), QString());
    return true;
}

QString TMaterial::LinkOf(const QString& code)
{
    if (code.isEmpty())
        return QString();
    // A record may hold a complete address instead of a code, as ReadOlderZone stores for videos;
    // it must not get the prefix a second time.
    if (code.startsWith(QLatin1String("http://")) || code.startsWith(QLatin1String("https://")))
        return code;
    return QString::fromLatin1(MaterialLinkAddress) + code;
}

QString TMaterial::SourceName(TMaterialSource source)
{
    switch (source) {
    case TMaterialSaved:
        return QStringLiteral("TMaterialSaved");
    case TMaterialRFID:
        return QStringLiteral("TMaterialRFID");
    case TMaterialNew:
        break;
    }
    return QStringLiteral("TMaterialNew");
}

void TMaterial::Dump(const QString& caption, bool bPerform)
{
    TDumpableObj::Dump(caption, bPerform);
    StockDump(caption + QStringLiteral(":TagID "), StringToHex(FTagID, QString()));
    StockDump(QStringLiteral("Source"), SourceName(FSource));
    StockDump(QStringLiteral("OrderCode"), FOrderCode);
    StockDump(QStringLiteral("Software"), FSoftware);
    StockDump(QStringLiteral("BatchCode"), FBatchCode);
    StockDump(QStringLiteral("Qty"), FQuantity);
    StockDump(QStringLiteral("+ Buffer"), FBuffer);
    StockDump(QStringLiteral("= AbsQty"), FAbsQty);
    StockDump(QStringLiteral("nVertical"), FnVertical);
    StockDump(QStringLiteral("nHorizontal"), FnHorizontal);
    StockDump(QStringLiteral("Long"), FLong);
    StockDump(QStringLiteral("PageHeight"), PageHeight());
    StockDump(QStringLiteral("TotalUsed"), TotalUsed());
    FBox->Dump(QStringLiteral("Rolls"), bPerform);
    StockDump(QStringLiteral("InUse"), StockBoolText(FInUse));
    StockDump(QStringLiteral("Version"), FVersion->GetVersionMessage());
    StockDump(QStringLiteral("OEM"), FOEMStamp);
    StockDump(QStringLiteral("StampedBy"), FStampedBy);
    StockDump(QStringLiteral("Wastage"), FWastage);
    StockDump(QStringLiteral("YouTube URL"), URLYouTube());
    StockDump(QStringLiteral("UK Buy URL"), URLBuyUK());
    StockDump(QStringLiteral("US Buy URL"), URLBuyUS());
}

// ------------------------------------------------------------- TRFIDTagData

struct TRFIDTagData::TRun {
    // ReadBlocks decodes every run both ways, because the layout is not known until ReadZone has
    // looked at the first block.
    QByteArray text;      // the run decoded
    QByteArray older;     // older layout: the raw length byte, the characters after it decoded
    bool olderValid = false;
};

void TRFIDTagData::Log(const QString& text) const
{
    if (FReader)
        FReader->Log(text);
    else
        StockDump(QStringLiteral("RFID"), text);
}

void TRFIDTagData::NextBlock()
{
    // Sector 3, block 2 is followed by sector 4, block 0.
    if (++Block > 2) { // block 3 is the sector trailer
        Block = 0;
        ++Sector;
    }
}

bool TRFIDTagData::ReadBlocks(int32_t count, TRun& run, bool advance)
{
    // Kept so that a caller can read a block and then write the same one, as WriteUsedData does
    // with advance false.
    const int32_t startSector = Sector, startBlock = Block;
    QByteArray raw;
    for (int32_t i = 0; i < count; ++i) {
        QByteArray block;
        // A short block would shift every field after it.
        if (!FReader || !FReader->ReadData(block, RFIDSlotRead, RFIDKeyA, Sector, Block) || block.size() < kBlockSize) {
            Log(QStringLiteral("Reading of Sector %1, Block %2 failed").arg(Sector).arg(Block));
            return false;
        }
        raw += block.left(kBlockSize);
        NextBlock();
    }
    if (!advance) {
        Sector = startSector;
        Block = startBlock;
    }
    run.text = raw.size() > 1 ? decodeRun(raw) : raw;
    // The older layout leaves its length byte unscrambled, so it is taken from the raw bytes, and
    // the characters after it are decoded as a stream of their own.
    const int32_t length = raw.isEmpty() ? 0 : byteAt(raw, 0);
    run.olderValid = !raw.isEmpty() && length <= raw.size() - 1;
    run.older = run.olderValid ? decodeRun(raw.mid(1, length)) : QByteArray();
    return true;
}

bool TRFIDTagData::WriteBlocks(const QByteArray& raw, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Padding comes after encoding: a short run is filled up with plain zeros, which readers
        // pass over because the text's length byte stops them earlier.
        const QByteArray block = raw.mid(i * kBlockSize, kBlockSize).leftJustified(kBlockSize, '\0');
        if (!FReader || !FReader->WriteData(block, RFIDSlotWrite, RFIDKeyB, Sector, Block)) {
            // The cursor stays on the failed block, which is what WriteZone names in its message;
            // earlier blocks remain written.
            Log(QStringLiteral("Write of Sector %1, Block %2 failed").arg(Sector).arg(Block));
            return false;
        }
        NextBlock();
    }
    return true;
}

bool TRFIDTagData::ReadTextField(int32_t blocks, QString& text)
{
    // ReadBlocks moves the cursor, so the start is kept for the message.
    const int32_t sector = Sector, block = Block;
    TRun run;
    if (!ReadBlocks(blocks, run))
        return false;
    const int32_t length = byteAt(run.text, 0);
    // One block holds up to 15 characters after the length byte and two hold 31; a larger length
    // means the run did not decode to text.
    if (length > run.text.size() - 1) {
        Log(QStringLiteral("Text of %1 characters does not fit Sector %2, Block %3").arg(length).arg(sector).arg(block));
        return false;
    }
    text = fromBytes(run.text.mid(1, length));
    return true;
}

bool TRFIDTagData::WriteTextField(const QString& text, int32_t maximum, int32_t blocks)
{
    const QByteArray chars = lowBytes(text.left(maximum));
    // Length and characters are scrambled together as one run. The maximum must leave room for the
    // length byte, so it is 15 for one block and 31 for two.
    return WriteBlocks(encodeRun(char(chars.size()) + chars), blocks);
}

bool TRFIDTagData::ReadOlderText(int32_t blocks, QString& text)
{
    const int32_t sector = Sector, block = Block;
    TRun run;
    if (!ReadBlocks(blocks, run))
        return false;
    if (!run.olderValid) {
        Log(QStringLiteral("Older text at Sector %1, Block %2 is longer than its blocks").arg(sector).arg(block));
        return false;
    }
    text = fromBytes(run.older);
    return true;
}

bool TRFIDTagData::GetTag()
{
    if (FReader && FReader->GetTarget()) {
        FTagID = FReader->sCardID;
        return true;
    }
    // A saved record keeps its identity when no card answers; for others the identity is that of
    // the card present, so it is dropped.
    if (FSource != TMaterialSaved)
        FTagID.clear();
    return false;
}

bool TRFIDTagData::ReadZone(int32_t zone)
{
    if (!GetTag())
        return false;
    // The zones 0, 4 and 8 start at sectors 3, 7 and 11.
    Sector = zone + 3;
    Block = 0;
    FSource = TMaterialRFID;
    TRun run;
    if (!ReadBlocks(1, run))
        return false;
    const QByteArray b0 = run.text;
    *FVersion = TVersionNumber(byteAt(b0, 0), byteAt(b0, 1), byteAt(b0, 2), byteAt(b0, 3));
    // Refers to the object FVersion owns, so Clear, which puts a new object there, must not be
    // called while v is in use.
    TVersionNumber& v = *FVersion;
    if (v.VersionCompare(5, 5, 2, 0) < 0 || v.VersionCompare(10, 0, 0, 0) > 0) {
        if (!run.olderValid) {
            Log(QStringLiteral("Version text longer than Sector %1, Block 0").arg(zone + 3));
            return false;
        }
        SetVersionText(fromBytes(run.older));
    }
    if (v.VersionCompare(5, 5, 2, 61) <= 0)
        return ReadOlderZone(zone);

    // The fields from here on must be read in the order WriteZone writes them, because each read
    // starts where the last one stopped.
    FUsedLayout = TTagLayout::Current;
    FOEMStamp = byteAt(b0, 4);
    FBuffer = byteAt(b0, 5);
    // Whole days only; the time of day is not stored.
    FDateStamp = getNumber(b0, 6, 2);
    FStampedBy = fromBytes(b0.mid(8, 2));
    while (FStampedBy.endsWith(QChar(0))) // never stamped
        FStampedBy.chop(1);
    FWastage = v.VersionCompare(5, 6, 0, 24) >= 0 ? byteAt(b0, 10) : 0;
    if (FWastage < 1)
        FWastage = 1;
    if (!ReadTextField(2, FOrderCode) || !ReadTextField(2, FSoftware))
        return false;

    if (!ReadBlocks(1, run))
        return false;
    // Refers to run.text, which the next read into run replaces, so all its fields are taken at
    // once.
    const QByteArray& m = run.text;
    FQuantity = getNumber(m, 0, 3);
    FPageHeight = byteAt(m, 3);
    const int32_t rolls = byteAt(m, 4);
    // Down in the high half, across in the low half: 0x32 is 3 down and 2 across.
    FnVertical = byteAt(m, 5) >> 4;
    FnHorizontal = byteAt(m, 5) & 0x0F;
    FLong = getNumber(m, 6, 3);
    // The roll number picks one of the three used-count blocks below, so a larger count would
    // index past them.
    if (rolls > TRollList::MaxRolls) {
        Log(QStringLiteral("Tag in Sector %1 claims %2 rolls").arg(zone + 4).arg(rolls));
        return false;
    }

    if (!ReadTextField(1, FBatchCode))
        return false;
    // The text link and the code block with its free block both take two blocks, so the used
    // counts start at the same place either way.
    if (v.VersionCompare(5, 6, 0, 29) < 0) {
        if (!ReadTextField(2, FURLYouTube))
            return false;
        FURLBuyUK.clear();
        FURLBuyUS.clear();
    } else {
        if (!ReadBlocks(1, run))
            return false;
        FURLYouTube = fromBytes(run.text.mid(0, 4)).trimmed();
        FURLBuyUK = fromBytes(run.text.mid(4, 4)).trimmed();
        FURLBuyUS = fromBytes(run.text.mid(8, 4)).trimmed();
        if (!ReadBlocks(1, run)) // the free block
            return false;
    }

    // Kept relative to the zone, so that WriteUsedData can reach all three copies from one
    // position.
    UsedSector = Sector - zone;
    UsedBlock = Block;
    FBox->Clear();
    CalcAbsQty(rolls);
    QByteArray used[3];
    for (QByteArray& block : used) {
        if (!ReadBlocks(1, run))
            return false;
        block = run.text;
    }
    // Five counts of three bytes to a block: roll 7 is in the second block at bytes 3 to 5. With
    // no rolls the loop is skipped, and the division with it.
    for (int32_t r = 1; r <= rolls; ++r)
        FBox->PutRollInBox(FAbsQty / rolls, getNumber(used[(r - 1) / 5], ((r - 1) % 5) * 3, 3));
    return true;
}

bool TRFIDTagData::ReadOlderZone(int32_t zone)
{
    const TVersionNumber& v = *FVersion;
    FUsedLayout = TTagLayout::Older;
    QString t;
    if (!ReadOlderText(1, t))
        return false;
    if (t.size() >= 6) {
        // The stamp is one character, 32 above its value: A, code 65, stands for 33.
        FOEMStamp = t[0].unicode() - 32;
        if (v.VersionCompare(5, 4, 0, 29) >= 0)
            FBuffer = decimalAt(t, 2, 3, 100);
    }
    if (!ReadOlderText(2, FOrderCode) || !ReadOlderText(2, FSoftware))
        return false;
    if (!ReadOlderText(1, t))
        return false;
    FQuantity = decimalAt(t, 1, 6, 0);
    FPageHeight = decimalAt(t, 7, 6, 0);
    const int32_t rolls = decimalAt(t, 13, 2, 1);
    if (rolls > TRollList::MaxRolls) {
        Log(QStringLiteral("Tag in Sector %1 claims %2 rolls").arg(zone + 5).arg(rolls));
        return false;
    }
    if (!ReadOlderText(1, t))
        return false;
    FnVertical = decimalAt(t, 1, 3, 1);
    FnHorizontal = decimalAt(t, 4, 3, 1);
    FLong = decimalAt(t, 7, 8, 100);
    if (v.VersionCompare(5, 4, 0, 29) < 0)
        FBuffer = v.VersionCompare(5, 2, 4, 10) < 0 ? 100 : decimalAt(t, 15, 2, 10) * 10;
    if (!ReadOlderText(2, FBatchCode))
        return false;
    // The fields before it fill the zone up to here, so the older count is one block further on
    // than the current layout's first count.
    UsedSector = 6;
    UsedBlock = 1;
    if (!ReadOlderText(1, t))
        return false;
    const int32_t used = decimalAt(t, 1, int(t.size()), 0);
    if (zone == 0) {
        // A record read again starts afresh, never on another card's rolls.
        FBox->Clear();
        CalcAbsQty(rolls);
        // There is only one used count in this layout, so one roll goes in however many the tag
        // names, and none when it names 0.
        if (FBox->Count() < rolls)
            FBox->PutRollInBox(FAbsQty / rolls, used);
    } else if (FBox->Count() >= 1 && FBox->Items(0)->FUsed < used) {
        // Later zones only raise the count: 120 from the first and 150 from the second leave 150.
        FBox->Items(0)->FUsed = used;
    }
    if (!ReadOlderText(1, t))
        return false;
    if (v.VersionCompare(5, 2, 4, 16) > 0) {
        FURLYouTube = QString::fromLatin1(OlderVideoLinkAddress) + t;
        FURLBuyUK.clear();
        FURLBuyUS.clear();
    }
    // The earliest tags may carry no stamp; they get the same value as a new record.
    if (v.VersionCompare(5, 2, 4, 9) < 0 && FOEMStamp == 0)
        FOEMStamp = 208;
    return true;
}

bool TRFIDTagData::DoReadData(TRFIDReader* reader)
{
    FReader = reader ? reader : RFIDReader;
    if (!FReader)
        return false;
    // The copy with the most use wins; on a tie the later zone.
    TRFIDTagData best;
    // Holds the state before reading, so that the record is unchanged when no zone can be read.
    best.Assign(*this);
    bool any = false;
    for (int32_t zone : {0, 4, 8}) {
        const bool ok = ReadZone(zone);
        // A failed zone has already overwritten some fields, and Assign(best) undoes that. With
        // totals of 100, 130 and 130 the third copy is kept.
        if (ok && (!any || TotalUsed() >= best.TotalUsed()))
            best.Assign(*this);
        else
            Assign(best);
        any = any || ok;
    }
    return any;
}

// Returns an empty text on success, otherwise the field and block that failed. Fields and their
// block counts must stay in step with ReadZone.
QString TRFIDTagData::WriteZone(int32_t zone)
{
    Sector = zone + 3;
    Block = 0;
    auto failed = [this](const QString& what) {
        return what + QStringLiteral(" Sect %1, Block %2").arg(Sector).arg(Block);
    };
    QByteArray b0(kBlockSize, '\0');
    putLayoutVersion(b0, *FVersion);
    b0[4] = char(FOEMStamp);
    b0[5] = char(FBuffer);
    // Day 45000 is stored as AF C8; two bytes reach to 65535.
    putNumber(b0, 6, 2, int64_t(std::floor(FDateStamp)));
    const QByteArray stamp = lowBytes(FStampedBy.left(2));
    for (int i = 0; i < stamp.size(); ++i)
        b0[8 + i] = stamp[i];
    b0[10] = char(FWastage);
    if (!WriteBlocks(encodeRun(b0), 1))
        return failed(QStringLiteral("VerNum,OEMStamp,buffer%,Date,Operator"));
    if (!WriteTextField(FOrderCode, 31, 2))
        return failed(QStringLiteral("template order code"));
    if (!WriteTextField(FSoftware, 31, 2))
        return failed(QStringLiteral("template part number"));

    QByteArray m(kBlockSize, '\0');
    putNumber(m, 0, 3, FQuantity);
    m[3] = char(PageHeight());
    m[4] = char(FBox->Count());
    m[5] = char((nibble(FnVertical) << 4) | nibble(FnHorizontal));
    putNumber(m, 6, 3, FLong);
    if (!WriteBlocks(encodeRun(m), 1))
        return failed(QStringLiteral("Media Qty,PageH,ByLength,Rolls,v/h,Long"));

    if (!WriteTextField(FBatchCode, 15, 1))
        return failed(QStringLiteral("Batch Code"));
    const QByteArray links = (linkCode(FURLYouTube) + linkCode(FURLBuyUK) + linkCode(FURLBuyUS)).leftJustified(kBlockSize, '\0');
    if (!WriteBlocks(encodeRun(links), 1))
        return failed(QStringLiteral("YouTubeURL,BuyUKURL,BuyUSURL"));
    // Written only to keep the place, so that the used counts begin at block 0 of the next sector.
    if (!WriteBlocks(encodeRun(QByteArray(kBlockSize, '\0')), 1))
        return failed(QStringLiteral("*** Post URL Free block ***"));

    const int32_t rolls = FBox->Count();
    QByteArray used(kBlockSize, '\0');
    int32_t first = 1;
    for (int32_t r = 1; r <= rolls; ++r) {
        putNumber(used, ((r - 1) % 5) * 3, 3, FBox->Items(r - 1)->FUsed);
        // A block goes out when its fifth count or the last roll is in: 12 rolls make blocks after
        // rolls 5, 10 and 12.
        if (r % 5 == 0 || r == rolls) {
            if (!WriteBlocks(encodeRun(used), 1))
                return failed(QStringLiteral("Used counts [%1-%2]").arg(first).arg(r));
            // Otherwise a last block that is only partly filled would repeat counts of the rolls
            // before it.
            used.fill('\0');
            first = r + 1;
        }
    }
    return QString();
}

bool TRFIDTagData::DoWriteData(TRFIDReader* reader)
{
    FReader = reader ? reader : RFIDReader;
    if (LogRFData())
        Dump(QStringLiteral("DoWriteData"));
    QStringList errors;
    // GetTag fails without a reader, so InitCard is only reached with one set.
    if (!GetTag()) {
        errors << QStringLiteral("RFID tag not available");
    } else if (!FReader->InitCard()) {
        errors << QStringLiteral("RFID tag not initialised");
    } else {
        // A failed zone does not stop the others, so as many copies as possible are renewed,
        // though any failure makes the result false.
        for (int32_t zone : {0, 4, 8}) {
            const QString e = WriteZone(zone);
            if (!e.isEmpty() && !errors.contains(e))
                errors << e;
        }
    }
    if (!errors.isEmpty()) {
        PrintServices().ShowInfo(QStringLiteral("Write error: ") + errors.join(QStringLiteral("\r\n")), QString(),
                                 QString());
        return false;
    }
    // The tag now holds the current layout, whatever was read before.
    UsedSector = 6;
    UsedBlock = 0;
    FUsedLayout = TTagLayout::Current;
    return true;
}

bool TRFIDTagData::WriteUsedData(int32_t roll)
{
    const int32_t used = GetUsed(roll);
    const bool log = LogRFData();
    if (log)
        StockDump(QStringLiteral("WriteUsedData %1 from roll %2").arg(used).arg(roll), QString());
    if (!FReader) {
        PrintServices().ShowInfo(QStringLiteral("Unable to write used material - no Reader device set"), QString(),
                                 QString());
        return false;
    }
    // The place is known only after a read or a full write.
    if (UsedSector < 4 || UsedBlock < 0 || UsedBlock > 3) {
        FReader->Log(QStringLiteral("WriteUsedData skipped - UsedSector %1 UsedBloack%2").arg(UsedSector).arg(UsedBlock));
        return false;
    }
    const bool older = FUsedLayout == TTagLayout::Older;
    // Outside the used-count blocks lie the sector trailer and other fields.
    if (roll < 1 || roll > TRollList::MaxRolls || (older && roll != 1)) {
        FReader->Log(QStringLiteral("WriteUsedData skipped - roll %1 has no used count on this tag").arg(roll));
        return false;
    }
    QStringList errors;
    bool written = false;
    for (int32_t k = 1; k <= 3; ++k) {
        // With the usual sector 6 the copies are in sectors 6, 10 and 14.
        Sector = UsedSector + 4 * (k - 1);
        Block = older ? UsedBlock : (roll - 1) / 5;
        TRun run;
        // Five rolls share a block, so it is read first and only this roll's three bytes are
        // replaced. The cursor is left in place for the write.
        bool ok = ReadBlocks(1, run, false);
        if (!ok) {
            errors << QStringLiteral("Unable to read current Used data for Roll %1").arg(roll);
        } else if (older) {
            // The older layout keeps the count as decimal text: the length
            // byte as it is, the digits scrambled.
            const QByteArray digits = QByteArray::number(used);
            ok = WriteBlocks(char(digits.size()) + encodeRun(digits), 1);
        } else {
            QByteArray block = run.text;
            putNumber(block, ((roll - 1) % 5) * 3, 3, used);
            ok = WriteBlocks(encodeRun(block), 1);
        }
        // One good copy is enough for success: the count only grows, and DoReadData prefers the
        // copy with the most use, so a copy left behind loses. The failures are still shown.
        if (ok)
            written = true;
        else
            errors << QStringLiteral(":zone %1").arg(k);
    }
    if (!errors.isEmpty())
        PrintServices().ShowInfo(QStringLiteral("Error writing used material count (%1) to ").arg(used) +
                                     errors.join(QStringLiteral("\r\n")),
                                 QString(), QString());
    if (log)
        StockDump(QStringLiteral("Written Used Data %1 result=").arg(used) +
                     (errors.isEmpty() ? QStringLiteral("Ok") : errors.join(QStringLiteral("\r\n"))),
                 QString());
    return written;
}

void TRFIDTagData::Assign(const TMaterial& source)
{
    if (&source == this)
        return;
    TMaterial::Assign(source);
    // A source that is no tag record has no reader or count position to give, so this record keeps
    // its own.
    if (auto* tag = dynamic_cast<const TRFIDTagData*>(&source)) {
        FReader = tag->FReader;
        UsedSector = tag->UsedSector;
        UsedBlock = tag->UsedBlock;
        FUsedLayout = tag->FUsedLayout;
    }
}

void TRFIDTagData::Use(int32_t pages)
{
    const bool present = FReader && FReader->GetTarget();
    const QString id = FReader ? FReader->sCardID : QString();
    // Another card is in the reader than the one this record describes. Its record is read in
    // place of this one, so the use is charged to the right box; if that fails, nothing is
    // counted.
    if (id != FTagID) {
        Log(QStringLiteral("CardID mismatch! Re-read"));
        if (!present || !DoReadData(FReader))
            return;
    }
    // Counts in memory only; WriteUsedRollData brings the counts to the tag.
    TMaterial::Use(pages);
    if (LogRFData()) {
        QString line = QStringLiteral("Used %1 total %2 = ").arg(pages).arg(FBox->GetUsed());
        for (int32_t i = 1; i <= FBox->InUse().Count(); ++i) {
            const TRoll* r = FBox->GetUsedRoll(i);
            line += QStringLiteral("%1:%2 ").arg(r->FNumber).arg(r->FUsed);
        }
        Log(line);
    }
}

void TRFIDTagData::Dump(const QString& caption, bool bPerform)
{
    TMaterial::Dump(caption, bPerform);
    StockDump(caption + QStringLiteral(":FReader.CardID "), FReader ? FReader->HexCardID() : QString());
    StockDump(QStringLiteral("FReader.Class"), FReader ? FReader->ClassName() : QStringLiteral("(Reader not set)"));
    // Sector and Block show where the last read or write stopped, not where the record starts.
    StockDump(QStringLiteral("Sector"), Sector);
    StockDump(QStringLiteral("Block"), Block);
    StockDump(QStringLiteral("UsedSector"), UsedSector);
    StockDump(QStringLiteral("UsedBlock"), UsedBlock);
}
