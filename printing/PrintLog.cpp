/*
 * Keeps a local log of prints as scrambled, length-prefixed text records and posts the usage
 * records to a server. A record turns itself into a comma-separated line with ToText, and FromText
 * builds the object back; each kind adds its own fields through ExtraText and ParseExtra, which
 * must stay in step. LogLine fills a record from a TMaterial and appends it, while NextLine reads
 * the file forward from its current position. Submit reads the log, merges usage records, posts
 * them through the PrintLogHooks and then replaces the file. Writers share one lock file, which is
 * free while the posts run.
 */
#include "printing/PrintLog.h"

#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "printing/Material.h"
#include "printing/StockLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// The two bytes left out are the length word that recordBytes puts before the text.
constexpr int32_t kMaxText = PrintLogRecordBytes - 2;
// Fewer bytes than this left in the file is the end of the log.
constexpr int32_t kShortestRead = 40;

bool logTherm() { return PrintServices().HasFeature(featLOGTHERM); }

void showLogError(const QString& text, const QString& header)
{
    PrintServices().ShowInfo(text, header, QStringLiteral("Print log"));
}

// A text field: double quotes would end the field early, so they become
// apostrophes and the record reads back.
QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Cuts as well as pads, so the field has the same width whatever the text and ParseExtra can take
// it out by position.
QString padText(const QString& text, int width) { return text.left(width).leftJustified(width, QLatin1Char(' ')); }
// The width counts digits only: 42 in width 4 gives 0042, but -5 in width 6 gives -000005, seven
// characters. A longer number is not cut either.
QString padNumber(int64_t value, int width)
{
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}
// Text that is not a whole number, an empty one included, counts as 0, so a damaged number in the
// extra field does not cost the whole record.
int32_t extraNumber(const QString& text)
{
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Gives the 19 characters whose positions parseDate relies on; nn stands for minutes because mm is
// the month. Fractions of a second are not stored.
QString dateText(plat::TDateTime dt) { return plat::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), dt); }

// The fields of a record text, left to right.
class TRecordCursor {
public:
    explicit TRecordCursor(const QString& text) : FText(text) {}
    bool AtQuote() const { return FPos < FText.size() && FText[FPos] == QLatin1Char('"'); }
    QString Rest() const { return FText.mid(FPos); }
    // Takes the field at FPos and moves past the comma behind it. Inside quotes a comma is plain
    // text, so 7,"a,b",3 gives 7, then a,b, then 3. A quoted field fails when its closing quote is
    // missing or is followed by anything but a comma or the end.
    bool Next(QString& field)
    {
        // FPos equal to the size still passes: a text ending in a comma has one more, empty field.
        // An unquoted last field moves FPos one beyond the size, and that makes the next call
        // fail.
        if (FPos > FText.size())
            return false;
        if (AtQuote()) {
            const qsizetype end = FText.indexOf(QLatin1Char('"'), FPos + 1);
            if (end < 0)
                return false;
            field = FText.mid(FPos + 1, end - FPos - 1);
            FPos = end + 1;
            if (FPos < FText.size()) {
                if (FText[FPos] != QLatin1Char(','))
                    return false;
                ++FPos;
            }
            return true;
        }
        qsizetype end = FText.indexOf(QLatin1Char(','), FPos);
        if (end < 0)
            end = FText.size();
        field = FText.mid(FPos, end - FPos);
        FPos = end + 1;
        return true;
    }
    // An empty or non-numeric field fails, but the cursor has already moved past it.
    bool Number(int32_t& value)
    {
        QString f;
        bool ok = false;
        if (!Next(f))
            return false;
        value = f.toInt(&ok);
        return ok;
    }

private:
    // A reference, not a copy: the text has to outlive the cursor.
    const QString& FText;
    qsizetype FPos = 0;
};

// Reads the numbers at fixed positions (year at 0, month 5, day 8, hour 11, minute 14, second 17)
// and does not look at the separators or at text after the 19th character. dt is set only on
// success.
bool parseDate(const QString& t, plat::TDateTime& dt)
{
    if (t.size() < 19)
        return false;
    bool ok[6];
    const int y = t.mid(0, 4).toInt(&ok[0]), mo = t.mid(5, 2).toInt(&ok[1]), d = t.mid(8, 2).toInt(&ok[2]),
              h = t.mid(11, 2).toInt(&ok[3]), mi = t.mid(14, 2).toInt(&ok[4]), s = t.mid(17, 2).toInt(&ok[5]);
    for (bool b : ok)
        if (!b)
            return false;
    plat::TDateTime date = 0, time = 0;
    // toInt accepts a month 13 or an hour 25; the range check happens here.
    if (!plat::TryEncodeDate(y, mo, d, date) || !plat::TryEncodeTime(h, mi, s, 0, time))
        return false;
    dt = date + time;
    return true;
}

// The bytes of one record as they stand in the file: a little-endian 16-bit length, then the
// scrambled text. A body of 60 bytes starts with 3C 00. Each character is stored as its low byte,
// the counterpart of the fromLatin1 in NextLine. The text must not exceed kMaxText, or NextLine
// refuses the record as too long.
QByteArray recordBytes(const QString& text)
{
    QByteArray plain;
    plain.reserve(text.size());
    for (QChar c : text)
        plain += char(c.unicode() & 0xFF);
    const QByteArray scrambled = ScrambleBytes(plain, SettingsScrambleKey());
    QByteArray out(2, '\0');
    qToLittleEndian<quint16>(quint16(scrambled.size()), out.data());
    return out + scrambled;
}

} // namespace

// One set for the whole program, made on first use. While CreatePost is not set, Submit posts
// nothing but still rewrites the log.
TPrintLogHooks& PrintLogHooks()
{
    static TPrintLogHooks hooks;
    return hooks;
}

// ------------------------------------------------------------ records

TPrintLogItem::TPrintLogItem() : FPrintDate(plat::Now()) {}
TPrintLogItem::~TPrintLogItem() = default;

// The one place that ties an item type to its class. An unknown type gives null, which FromText
// and LogLine treat as no record. With a source the new item also takes over its fields.
std::unique_ptr<TPrintLogItem> TPrintLogItem::CreateItem(int32_t itemType, const TPrintLogItem* source)
{
    std::unique_ptr<TPrintLogItem> item;
    switch (itemType) {
    case plItemStamp: item = std::make_unique<TPrintLogRFIDWriter>(); break;
    case plItemUsage: item = std::make_unique<TPrintLogUsage>(); break;
    case plItemSingle: item = std::make_unique<TPrintLogRFIDSingle>(); break;
    case plItemVozeRuv: item = std::make_unique<TPrintLogRFIDVozeRuv>(); break;
    default: return nullptr;
    }
    if (source)
        item->Assign(*source);
    return item;
}

// Keeps the first line only, up to the first carriage return.
void TPrintLogItem::SetDescription(const QString& text)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    FDescription = cr < 0 ? text : text.left(cr);
}

// Copies the fields common to all kinds. The overrides call their base first and then add their
// own fields if the source has them, so copying between different kinds carries over what both
// know.
void TPrintLogItem::Assign(const TPrintLogItem& other)
{
    FVersion = other.FVersion;
    FPrintDate = other.FPrintDate;
    FOrderCode = other.FOrderCode;
    FNoOfLabels = other.FNoOfLabels;
    FQty = other.FQty;
    FByLength = other.FByLength;
    FBatch = other.FBatch;
    FDescription = other.FDescription;
    FSubmitted = other.FSubmitted;
}

// Submit leaves out records that fail this test when it rewrites the log, so this also decides how
// long a record stays in the file. A TDateTime counts in days, which is why 365 can be subtracted
// directly.
bool TPrintLogItem::GetValid() const
{
    return FVersion.IsValid() && FPrintDate >= plat::Now() - 365 && !FOrderCode.isEmpty() && FNoOfLabels > 0 &&
           FQty > 0;
}

// The order of the fields here is the order FromText reads them in; change both together. The
// submitted flag comes last and outside quotes, because FromText compares the whole rest of the
// text with it.
QString TPrintLogItem::ToText() const
{
    auto compose = [this](const QString& description, const QString& batch) {
        QStringList f;
        f << QString::number(GetItemType()) << quoted(FVersion.GetVersion()) << dateText(FPrintDate)
          << quoted(FOrderCode) << quoted(description) << QString::number(FNoOfLabels) << QString::number(FQty)
          << (FByLength ? QStringLiteral("1") : QStringLiteral("0")) << quoted(batch) << quoted(ExtraText())
          << (FSubmitted ? QStringLiteral("1") : QStringLiteral("0"));
        return f.join(QLatin1Char(','));
    };
    QString text = compose(FDescription, FBatch);
    qsizetype over = text.size() - kMaxText;
    if (over <= 0)
        return text;
    // The reader takes no more than a record's bytes: the description goes
    // first, then the batch.
    const QString description = FDescription.left(std::max<qsizetype>(0, FDescription.size() - over));
    // Whatever the description could not give up is taken from the batch. With 15 characters too
    // many, a description of 10 and a batch of 8, the description goes completely, 5 remain to be
    // cut and the batch keeps 3.
    over -= FDescription.size() - description.size();
    const QString batch = over > 0 ? FBatch.left(std::max<qsizetype>(0, FBatch.size() - over)) : FBatch;
    // The last cut holds the limit even when the other fields alone are too long.
    return compose(description, batch).left(kMaxText);
}

// Builds the record from its text, or gives null at the first field that does not read. NextLine
// depends on that null to tell a real record from bytes that merely look like one, so a looser
// check here would let damaged data through as records.
std::unique_ptr<TPrintLogItem> TPrintLogItem::FromText(const QString& text)
{
    TRecordCursor c(text);
    int32_t type = 0;
    if (!c.Number(type))
        return nullptr;
    auto item = CreateItem(type);
    if (!item)
        return nullptr;
    QString f;
    if (!c.Next(f))
        return nullptr;
    item->FVersion.SetVersion(f.isEmpty() ? QStringLiteral("0.0.0.0") : f);
    if (!c.Next(f) || !parseDate(f, item->FPrintDate))
        return nullptr;
    if (!c.Next(item->FOrderCode))
        return nullptr;
    // The description is optional: it is the only quoted field that can stand here, since the
    // label count that follows is written without quotes. A record without one goes straight on to
    // the count.
    if (c.AtQuote()) {
        if (!c.Next(f))
            return nullptr;
        item->SetDescription(f);
    }
    int32_t byLength = 0;
    if (!c.Number(item->FNoOfLabels) || !c.Number(item->FQty) || !c.Number(byLength))
        return nullptr;
    item->FByLength = byLength != 0;
    QString extra;
    if (!c.Next(item->FBatch) || !c.Next(extra) || !item->ParseExtra(extra))
        return nullptr;
    // A record that ends after the extra field has an empty rest and counts as not submitted.
    const QString rest = c.Rest();
    item->FSubmitted = rest == QLatin1String("1");
    return item;
}

QString TPrintLogItem::TypeName(TplItemType type)
{
    switch (type) {
    case plItemStamp: return QStringLiteral("plItemStamp");
    case plItemUsage: return QStringLiteral("plItemUsage");
    case plItemSingle: return QStringLiteral("plItemSingle");
    case plItemVozeRuv: return QStringLiteral("plItemVozeRuv");
    case plItemNone: break;
    }
    return QStringLiteral("plItemNone");
}

void TPrintLogItem::Dump(const QString& caption, bool bPerform)
{
    TDumpableObj::Dump(caption, bPerform);
    StockDump(QStringLiteral("Version"), FVersion.GetVersion());
    StockDump(QStringLiteral("ItemType:"), TypeName(GetItemType()));
    StockDump(QStringLiteral("Printed:"), dateText(FPrintDate));
    StockDump(QStringLiteral("OrderCode"), FOrderCode);
    StockDump(QStringLiteral("NoOfLabels"), FNoOfLabels);
    StockDump(QStringLiteral("Qty"), FQty);
    StockDump(QStringLiteral("ByLength"), StockBoolText(FByLength));
    StockDump(QStringLiteral("Batch"), FBatch);
    StockDump(QStringLiteral("Description"), FDescription);
    StockDump(QStringLiteral("Valid"), StockBoolText(GetValid()));
    StockDump(QStringLiteral("Submitted"), StockBoolText(FSubmitted));
}

bool TPrintLogRFID::GetValid() const { return TPrintLogItem::GetValid() && !FUserName.isEmpty(); }
QString TPrintLogRFID::ExtraText() const { return padText(FUserName, 32); }
// trimmed() takes off the padding from ExtraText, and with it any blanks the name itself began or
// ended with.
bool TPrintLogRFID::ParseExtra(const QString& text)
{
    FUserName = text.left(32).trimmed();
    return true;
}
void TPrintLogRFID::Assign(const TPrintLogItem& other)
{
    TPrintLogItem::Assign(other);
    if (auto* o = dynamic_cast<const TPrintLogRFID*>(&other))
        FUserName = o->FUserName;
}
void TPrintLogRFID::Dump(const QString& caption, bool bPerform)
{
    TPrintLogItem::Dump(caption, bPerform);
    StockDump(QStringLiteral("UserName"), FUserName);
}

bool TPrintLogRFIDSingle::GetValid() const { return TPrintLogRFID::GetValid() && !FTagID.isEmpty(); }
QString TPrintLogRFIDSingle::ExtraText() const { return padText(FTagID, 10) + padText(FUserName, 32); }
// The cuts at 10 and 32 are the widths ExtraText pads to; a shorter text just leaves the user name
// short or empty.
bool TPrintLogRFIDSingle::ParseExtra(const QString& text)
{
    FTagID = text.left(10).trimmed();
    FUserName = text.mid(10, 32).trimmed();
    return true;
}
void TPrintLogRFIDSingle::Assign(const TPrintLogItem& other)
{
    TPrintLogRFID::Assign(other);
    if (auto* o = dynamic_cast<const TPrintLogRFIDSingle*>(&other))
        FTagID = o->FTagID;
}
void TPrintLogRFIDSingle::Dump(const QString& caption, bool bPerform)
{
    TPrintLogRFID::Dump(caption, bPerform);
    StockDump(QStringLiteral("TagID"), FTagID);
}

// Two counts of four digits, then the name from position 8: 3 fixed and 1 not fixed give 00030001
// before the name.
QString TPrintLogRFIDWriter::ExtraText() const
{
    return padNumber(FErrsFixed, 4) + padNumber(FErrsNotFixed, 4) + padText(FUserName, 32);
}
bool TPrintLogRFIDWriter::ParseExtra(const QString& text)
{
    FErrsFixed = extraNumber(text.left(4));
    FErrsNotFixed = extraNumber(text.mid(4, 4));
    FUserName = text.mid(8, 32).trimmed();
    return true;
}
void TPrintLogRFIDWriter::Assign(const TPrintLogItem& other)
{
    TPrintLogRFID::Assign(other);
    if (auto* o = dynamic_cast<const TPrintLogRFIDWriter*>(&other)) {
        FErrsFixed = o->FErrsFixed;
        FErrsNotFixed = o->FErrsNotFixed;
    }
}
void TPrintLogRFIDWriter::Dump(const QString& caption, bool bPerform)
{
    TPrintLogRFID::Dump(caption, bPerform);
    StockDump(QStringLiteral("ErrorsFixed"), FErrsFixed);
    StockDump(QStringLiteral("ErrsNotFixed"), FErrsNotFixed);
}

QString TPrintLogUsage::ExtraText() const { return padNumber(FRemaining, 6) + padText(FTagID, 10); }
// The tag ID is taken from the right end, because the number before it may be wider than six
// characters: -5 is written as -000005. A remaining count of 250 reads from 000250 followed by the
// ten characters of the ID. Text shorter than ten characters holds the number alone.
bool TPrintLogUsage::ParseExtra(const QString& text)
{
    if (text.size() < 10) {
        FRemaining = extraNumber(text);
        FTagID.clear();
        return true;
    }
    FRemaining = extraNumber(text.left(text.size() - 10));
    FTagID = text.right(10).trimmed();
    return true;
}
void TPrintLogUsage::Assign(const TPrintLogItem& other)
{
    TPrintLogItem::Assign(other);
    if (auto* o = dynamic_cast<const TPrintLogUsage*>(&other)) {
        FTagID = o->FTagID;
        FRemaining = o->FRemaining;
    }
}
void TPrintLogUsage::Dump(const QString& caption, bool bPerform)
{
    TPrintLogItem::Dump(caption, bPerform);
    StockDump(QStringLiteral("TagID"), FTagID);
    StockDump(QStringLiteral("Remaining"), FRemaining);
}

// ------------------------------------------------------------ the file

QString TPrintLogFile::FileName() { return GetDataFolder() + QStringLiteral("Settings/pagefile.sys"); }

// Opening creates the log and its folder when they are not there yet. On failure the user is told
// and FFile stays null; the other methods test for that and do nothing, so a print is not held up
// by its log.
TPrintLogFile::TPrintLogFile()
{
    const QString name = FileName();
    QDir().mkpath(QFileInfo(name).absolutePath());
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadWrite)) {
        StockDump(QStringLiteral("Unable to open print log"), name);
        showLogError(file->errorString(), QStringLiteral("Unable to open print log"));
        return;
    }
    FFile = std::move(file);
    Rewind();
}

TPrintLogFile::~TPrintLogFile() = default;

// Sets the next NextLine back to the first record.
bool TPrintLogFile::Rewind()
{
    if (!FFile)
        return false;
    if (!FFile->seek(0)) {
        showLogError(FFile->errorString(), QStringLiteral("Unable to rewind print log"));
        return false;
    }
    return true;
}

// Makes the next readable record FLine and leaves the file position right behind it, so repeated
// calls walk through the log. On false FLine is null: the end was reached, the file could not be
// read or it was never opened.
bool TPrintLogFile::NextLine()
{
    FLine.reset();
    if (!FFile)
        return false;
    // A record that does not read (written in part, or damaged) is passed
    // byte by byte until the next whole one: every later record stays
    // readable. Each read holds the records that may start in its first
    // PrintLogRecordBytes.
    const uint16_t key = SettingsScrambleKey();
    // Where the length words say the next record starts: a length beyond
    // what was read there is a damaged log, told once.
    qint64 boundary = FFile->pos();
    // The step is half of what each read takes in, so a record starting at the last position tried
    // in one block still lies completely in the bytes read.
    for (qint64 start = boundary;; start += PrintLogRecordBytes) {
        if (!FFile->seek(start))
            return false;
        const QByteArray bytes = FFile->read(2 * PrintLogRecordBytes);
        if (bytes.isNull() && FFile->error() != QFileDevice::NoError) {
            showLogError(QStringLiteral("Read failed (") + FFile->errorString() + QLatin1Char(')'),
                         QStringLiteral("Error reading print log"));
            return false;
        }
        // Zero or negative when fewer than kShortestRead bytes were read; the loop below then does
        // not run.
        const qsizetype candidates = std::min<qsizetype>(PrintLogRecordBytes, bytes.size() - kShortestRead + 1);
        for (qsizetype i = 0; i < candidates; ++i) {
            // Any two bytes may pass for a length word here, since i also runs through the inside
            // of damaged records. The tests that follow, from the cheapest to the full parse, sort
            // out the false starts.
            const int32_t n = qFromLittleEndian<quint16>(bytes.constData() + i);
            // The record must fit both the size limit and the bytes really read, which keeps the
            // mid() calls below within the data.
            const bool framed = 2 + n <= std::min<qsizetype>(PrintLogRecordBytes, bytes.size() - i);
            if (start + i == boundary) {
                if (!framed && !FDamageShown) {
                    showLogError(QStringLiteral("Print log data is corrupted"),
                                 QStringLiteral("Error reading print log"));
                    FDamageShown = true;
                }
                // A good length moves the expected start on, even if the record then fails to
                // parse. After a bad one nothing is known about the next start, and -1 matches no
                // position, so this call makes no further boundary check.
                boundary = framed ? start + i + 2 + n : -1;
            }
            // Every record text starts with its type's digit.
            if (!framed || n == 0 || !std::isdigit(uchar(UnscrambleBytes(bytes.mid(i + 2, 1), key).at(0))))
                continue;
            // Unscrambling a single byte first spares the full work at most false starts; only a
            // candidate that begins with a digit gets here.
            FLine = TPrintLogItem::FromText(QString::fromLatin1(UnscrambleBytes(bytes.mid(i + 2, n), key)));
            if (FLine) {
                // The read went far beyond this record, so the position has to be set back to its
                // end.
                FFile->seek(start + i + 2 + n);
                return true;
            }
        }
        // With at least this many bytes the next block still has kShortestRead of them to look at;
        // with fewer, each possible start has been tried.
        if (bytes.size() < PrintLogRecordBytes + kShortestRead)
            return false; // the end of the log
    }
}

// These four give null when there is no current line or it is of another kind. FLine keeps
// ownership, and the pointer ends with the next NextLine or LogLine.
TPrintLogRFIDWriter* TPrintLogFile::GetRFIDLine() const { return dynamic_cast<TPrintLogRFIDWriter*>(FLine.get()); }
TPrintLogUsage* TPrintLogFile::GetUserLine() const { return dynamic_cast<TPrintLogUsage*>(FLine.get()); }
TPrintLogRFIDVozeRuv* TPrintLogFile::GetGOOJLine() const { return dynamic_cast<TPrintLogRFIDVozeRuv*>(FLine.get()); }
TPrintLogRFIDSingle* TPrintLogFile::GetSingleLine() const { return dynamic_cast<TPrintLogRFIDSingle*>(FLine.get()); }

// Writes one record at the end of the log and sets error only on failure. FFile must be open, as
// its file name is used; LogLine checks that first.
bool TPrintLogFile::AppendRecord(const TPrintLogItem& item, QString& error)
{
    const QString text = item.ToText();
    const QByteArray bytes = recordBytes(text);
    // Another instance may log at the same moment, or upload: one at a time,
    // each at the end of the file as it is then, through a handle of its own
    // (an upload replaces the file).
    QLockFile lock(FileName() + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    // Declared after the lock, so this handle is closed before the lock is released. Unbuffered,
    // so that a failed write shows at once in the result of write() and not at closing.
    QFile out(FFile->fileName());
    bool ok = lock.tryLock(5000) && out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    if (ok) {
        // The end before the write, taken under the lock: the place to cut back to if only a part
        // gets written.
        const qint64 start = out.size();
        ok = out.write(bytes) == bytes.size();
        // A record written in part would hide the records after it: cut off.
        if (!ok && !out.resize(start))
            StockDump(QStringLiteral("Unable to cut a part record off the print log"), out.errorString());
    }
    // Not holding the lock means that tryLock ran out of time, and the file then has no error of
    // its own to report.
    if (!ok)
        error = lock.isLocked() ? out.errorString() : QStringLiteral("The print log is locked by another program");
    if (logTherm()) {
        StockDump(QStringLiteral("Adding printlog data to ") + FFile->fileName(), text);
        StockDump(QStringLiteral("Result:"), StockBoolText(ok));
    }
    return ok;
}

// Makes the logged record the current line and fills the fields its kind has; the casts pick them.
// An unknown item type logs nothing. A failed write is shown to the user, but the caller gets no
// result.
void TPrintLogFile::LogLine(int32_t count, int32_t fixed, const QString& user, const TMaterial& material,
                            int32_t itemType, int32_t notFixed)
{
    if (!FFile)
        return;
    FLine = TPrintLogItem::CreateItem(itemType);
    if (!FLine)
        return;
    FLine->FOrderCode = material.OrderCode();
    FLine->FNoOfLabels = count;
    FLine->FByLength = material.ByLength();
    const QString tagHex = StringToHex(material.TagID(), QString());
    if (auto* single = dynamic_cast<TPrintLogRFIDSingle*>(FLine.get()))
        single->FTagID = tagHex;
    if (auto* rfid = dynamic_cast<TPrintLogRFID*>(FLine.get())) {
        FLine->FBatch = material.BatchCode();
        rfid->FUserName = user;
        // What the quantity means depends on the kind: the size of the stock here, the amount used
        // so far in a usage record below.
        FLine->FQty = material.Quantity();
    }
    if (auto* writer = dynamic_cast<TPrintLogRFIDWriter*>(FLine.get())) {
        writer->FErrsFixed = fixed;
        writer->FErrsNotFixed = notFixed;
    }
    if (auto* usage = dynamic_cast<TPrintLogUsage*>(FLine.get())) {
        usage->FTagID = tagHex;
        usage->FQty = material.TotalUsed();
        usage->FRemaining = material.Remaining();
    }
    // The record is added through another handle, so this one's reading position must be looked
    // after separately. If it stood at the end it moves to the new end and NextLine does not
    // return the record just logged; otherwise reading goes on where it was.
    const qint64 keep = FFile->pos();
    const bool atEnd = keep >= FFile->size();
    QString error;
    const bool ok = AppendRecord(*FLine, error);
    FFile->seek(atEnd ? FFile->size() : keep);
    if (!ok)
        showLogError(error, QStringLiteral("Unable to write print log"));
}

// Logs one record through a file object of its own, for callers that do not read the log.
void TPrintLogFile::log(int32_t count, int32_t fixed, const QString& user, const TMaterial& material,
                        int32_t itemType, int32_t notFixed)
{
    TPrintLogFile file;
    file.LogLine(count, fixed, user, material, itemType, notFixed);
}

// Works in three steps: read and merge the records under the lock, post them without it, then take
// the lock again and write the new log. Records that were not sent stay in the log unsubmitted and
// are tried again by the next call.
void TPrintLogFile::Submit()
{
    std::vector<std::unique_ptr<TPrintLogItem>> records;
    QString name;
    // Records logged while the posts run (this instance or another) are
    // not read now; the new log keeps them as they are.
    qint64 readEnd = 0;
    QLockFile lock(FileName() + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    {
        // Without the lock nothing has been read or changed yet, so giving up here leaves the log
        // for a later call.
        if (!lock.tryLock(5000))
            return;
        TPrintLogFile file;
        if (!file.FFile)
            return;
        name = file.FFile->fileName();
        // Taken while the lock is held, so no other program is in the middle of an append at this
        // point.
        readEnd = file.FFile->size();
        if (logTherm())
            StockDump(QStringLiteral("Submit print log data from"), name);
        while (file.NextLine()) {
            const TPrintLogItem& line = *file.FLine;
            // A record skipped here is not in the list and so is missing from the new log as well.
            if (!line.GetValid())
                continue;
            TPrintLogItem* into = nullptr;
            // Usage records are merged when order code, version, day and submitted state agree;
            // the whole part of the date is the day. The state must agree because one flag serves
            // the merged record: mixing them would hide unsent labels or send others twice.
            if (line.GetItemType() == plItemUsage) {
                const int day = int(std::floor(line.FPrintDate));
                for (const auto& r : records)
                    if (r->GetItemType() == plItemUsage && r->FOrderCode == line.FOrderCode &&
                        r->FVersion.Equals(line.FVersion) && int(std::floor(r->FPrintDate)) == day &&
                        r->FSubmitted == line.FSubmitted) {
                        into = r.get();
                        break;
                    }
            }
            if (into) {
                if (logTherm()) {
                    StockDump(QStringLiteral("Aggregating"), into->FOrderCode);
                    StockDump(QStringLiteral("Num"), into->FNoOfLabels);
                    StockDump(QStringLiteral("with"), line.FNoOfLabels);
                    StockDump(QStringLiteral("Qty"), line.FQty);
                }
                // Two records of 10 and 15 labels become one of 25. Tag ID, remaining count and
                // time stay those of the first.
                into->FNoOfLabels += line.FNoOfLabels;
                into->FQty += line.FQty;
            } else {
                // A copy is needed, since the next NextLine discards the line.
                records.push_back(TPrintLogItem::CreateItem(line.GetItemType(), &line));
            }
        }
        // The posts may take long; other programs can log in the meantime.
        lock.unlock();
    }

    const TPrintLogHooks& hooks = PrintLogHooks();
    bool stopped = !hooks.CreatePost;
    bool lastFailed = false;
    int32_t sent = 0;
    const QString url = (hooks.ServerAddress ? hooks.ServerAddress() : QString()) + QStringLiteral("ClientSubmit.php");
    // Once stopped is set the loop only passes over the rest. The records must stay in the list,
    // as the new log is written from it. Other kinds than usage are kept but not posted.
    for (const auto& r : records) {
        auto* usage = dynamic_cast<TPrintLogUsage*>(r.get());
        if (stopped || r->FSubmitted || !usage)
            continue;
        int result = 0;
        try {
            std::unique_ptr<TPrintLogPost> post = hooks.CreatePost();
            if (!post) {
                stopped = true;
                continue;
            }
            post->Init(QStringLiteral("PrintLog"));
            post->Add(QStringLiteral("LineVersion"), r->FVersion.GetVersion());
            post->Add(QStringLiteral("ItemType"), QString::number(r->GetItemType()));
            // The milliseconds within the second, from the fraction of the day; dateText itself
            // ends at whole seconds.
            int ms = int(std::llround((r->FPrintDate - std::floor(r->FPrintDate)) * plat::MSecsPerDay)) % 1000;
            post->Add(QStringLiteral("PrintDate"),
                      dateText(r->FPrintDate) + QLatin1Char('.') + QString::number(ms).rightJustified(2, QLatin1Char('0')));
            post->Add(QStringLiteral("OrderCode"), r->FOrderCode);
            post->Add(QStringLiteral("NoOfLabels"), QString::number(r->FNoOfLabels));
            post->Add(QStringLiteral("Qty"), QString::number(r->FQty));
            post->Add(QStringLiteral("ByLength"), r->FByLength ? QStringLiteral("1") : QStringLiteral("0"));
            post->Add(QStringLiteral("Batch"), r->FBatch);
            post->Add(QStringLiteral("TagID"), usage->FTagID);
            post->Add(QStringLiteral("Remaining"), QString::number(usage->FRemaining));
            result = post->Submit(url, 3);
        } catch (const std::exception& e) {
            // An exception ends the posting at once, unlike a bad response, and the record stays
            // unsubmitted.
            LogError(404, QString::fromLocal8Bit(e.what()));
            stopped = true;
            continue;
        }
        if (logTherm())
            r->Dump(QStringLiteral("Sent (Response=%1)").arg(result));
        if (result == 200) {
            r->FSubmitted = true;
            ++sent;
            lastFailed = false;
        } else {
            // One failure is forgiven, two in a row stop the posting. The responses 500, 200, 500,
            // 500 stop it after the fourth, because the 200 clears lastFailed.
            stopped = lastFailed;
            lastFailed = true;
        }
    }

    // The new log replaces the old one only once it is complete.
    if (!lock.tryLock(5000)) {
        showLogError(QStringLiteral("The print log is locked by another program"),
                     QStringLiteral("Unable to write print log"));
        return;
    }
    // Submitted records are written back too, with their flag set, so the next call passes over
    // them.
    QByteArray content;
    for (const auto& r : records)
        content += recordBytes(r->ToText());
    QFile old(name);
    if (!old.open(QIODevice::ReadOnly) || !old.seek(readEnd)) {
        showLogError(old.errorString(), QStringLiteral("Unable to read print log"));
        return;
    }
    // Shorter than read: another upload replaced it meanwhile and keeps what
    // it read (posting a record twice beats dropping one).
    if (old.size() < readEnd)
        return;
    // What was appended after readEnd is copied as raw bytes, behind the merged records and
    // without being parsed.
    content += old.readAll();
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure before
    // that leaves the old log whole. The lock is held until the function returns, which keeps an
    // append from falling between the copy and the replacement.
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        showLogError(out.errorString(), QStringLiteral("Unable to write print log"));
    if (logTherm())
        StockDump(QStringLiteral("Lines Sent"), sent);
}
