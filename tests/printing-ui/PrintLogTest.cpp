/*
 * Follows print log records from their text form through the scrambled log file to the web upload
 * and the viewer's grid. Records are built in memory and appended to the file by the fixture, or
 * logged through TPrintLogFile as printing does. They are read back both by TPrintLogFile and by
 * readLogIndependently, so that a mistake shared by the program's writer and reader still shows.
 * Uploads go through hooks that SetUp installs: each post lands in the fixture's sent list and is
 * answered by postResult, which a test sets before it calls Submit.
 */
#include "StockTestSupport.h"

#include "foundation/FileUtil.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "foundation/ui/StringGrid.h"
#include "printing/ui/FrmPrintLog.h"
#include "printing/Material.h"
#include "printing/PrintLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QFontMetrics>
#include <QtEndian>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// Posts as the web update would take them, answering from a script.
struct RecordingPost : TPrintLogPost {
    struct Sent {
        QString topic, url;
        QMap<QString, QString> fields;
        int timeout = 0;
    };
    // Both pointers lead to fixture members. The upload owns the post object and may destroy it,
    // while the recorded posts and the script have to stay for the test to read.
    QList<Sent>* sent;
    std::function<int(int index)>* result;
    Sent current;
    RecordingPost(QList<Sent>* s, std::function<int(int)>* r) : sent(s), result(r) {}
    // Starting from an empty Sent keeps fields of an earlier record out of the next post.
    void Init(const QString& topic) override { current = {topic, {}, {}, 0}; }
    void Add(const QString& name, const QString& value) override { current.fields[name] = value; }
    int Submit(const QString& url, int timeout) override
    {
        current.url = url;
        current.timeout = timeout;
        // The post is recorded before the script is asked, so one that ends in an exception still
        // counts as sent. The script receives a zero-based index: the first post gives size 1 and
        // index 0. With no script set the answer is 200.
        sent->push_back(current);
        return *result ? (*result)(int(sent->size()) - 1) : 200;
    }
};

plat::TDateTime at(int y, int m, int d, int h = 10, int n = 30)
{
    // Seconds are fixed at 15, which is why at(2026, 3, 4, 5, 6) appears as 05:06:15 in the record
    // text.
    return plat::EncodeDateTime(y, m, d, h, n, 15, 0);
}

std::unique_ptr<TPrintLogItem> usage(const QString& order, plat::TDateTime when, int labels, int qty, int remaining = 40)
{
    // Stamped with the program's own version, as printing does.
    auto item = TPrintLogItem::CreateItem(plItemUsage);
    item->FPrintDate = when;
    item->FOrderCode = order;
    item->FNoOfLabels = labels;
    item->FQty = qty;
    item->FByLength = false;
    // The cast relies on plItemUsage creating a TPrintLogUsage; the item type passed above and
    // this type must change together.
    auto* u = static_cast<TPrintLogUsage*>(item.get());
    u->FTagID = "A1B2C3D4";
    u->FRemaining = remaining;
    return item;
}

class PrintLogTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // The hook hands out the addresses of sent and postResult, so a test can change the script
        // between uploads without installing the hook again.
        PrintLogHooks().CreatePost = [this] { return std::make_unique<RecordingPost>(&sent, &postResult); };
        // The trailing slash matters: the upload's address is expected to be this text followed
        // directly by ClientSubmit.php.
        PrintLogHooks().ServerAddress = [] { return QStringLiteral("https://updates.example/sub/"); };
    }
    // Records as another program (or an earlier run) left them.
    void appendRecords(const std::vector<std::unique_ptr<TPrintLogItem>>& items, const QByteArray& tail = {})
    {
        QFile f(TPrintLogFile::FileName());
        // Opening a file for appending creates the file but not its folder.
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        for (const auto& item : items) {
            const QString text = item->ToText();
            const QByteArray bytes = ScrambleBytes(text.toLatin1(), SettingsScrambleKey());
            char len[2];
            qToLittleEndian<quint16>(quint16(bytes.size()), len);
            f.write(len, 2);
            f.write(bytes);
        }
        f.write(tail);
    }
    QStringList readTexts()
    {
        // The texts are built again from the parsed items, so they show what the log understood
        // and not the bytes in the file.
        QStringList out;
        TPrintLogFile log;
        while (log.NextLine())
            out << log.Line()->ToText();
        return out;
    }

    QList<RecordingPost::Sent> sent;
    std::function<int(int)> postResult;
};

} // namespace

TEST_F(PrintLogTest, UsageRecordOfTheExampleIsWrittenExactly)
{
    auto item = usage("QZ-ORDER", at(2026, 3, 4, 5, 6), 120, 480, 360);
    item->FVersion.SetVersion("5.7.0.0");
    // The extra field packs the remaining quantity into six digits (000360), followed by the tag
    // padded with spaces to ten characters. The last field is the submitted flag, and the date
    // stands without quotes.
    EXPECT_EQ(item->ToText(), R"(2,"5.7.0.0",2026-03-04 05:06:15,"QZ-ORDER","",120,480,0,"","000360A1B2C3D4  ",0)");

    // Through the log from a material record, read by the independent reader.
    TMaterial m;
    // Here the tag is four raw bytes, as a material holds it, and logging turns it into hex. The
    // usage helper sets ready-made hex text instead, hence its upper-case digits.
    m.SetTagID(QString::fromLatin1("\xA1\xB2\xC3\xD4"));
    m.SetOrderCode("QZ-ORDER");
    // The figures match the text above: a quantity of 840 less the box's 480 gives the 360
    // expected as remaining.
    m.SetQuantity(840);
    m.Box().PutRollInBox(1000, 480);
    TPrintLogFile::log(120, 0, "installer-7", m, plItemUsage, 0);
    const QJsonArray records = readLogIndependently();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject r = records[0].toObject();
    EXPECT_EQ(r["type"].toInt(), 2);
    EXPECT_EQ(r["version"].toString(), TVersionNumber().GetVersion());
    EXPECT_EQ(r["order"].toString(), "QZ-ORDER");
    EXPECT_EQ(r["description"].toString(), "");
    EXPECT_EQ(r["labels"].toInt(), 120);
    EXPECT_EQ(r["qty"].toInt(), 480);
    EXPECT_EQ(r["bylength"].toInt(), 0);
    EXPECT_EQ(r["batch"].toString(), "");
    // The card ID as StringToHex writes it: lower-case digits.
    EXPECT_EQ(r["extra"].toString(), "000360a1b2c3d4  ");
    EXPECT_EQ(r["remaining"].toInt(), 360);
    EXPECT_EQ(r["tag"].toString(), "a1b2c3d4");
    EXPECT_EQ(r["submitted"].toInt(), 0);
    const QDateTime printed = QDateTime::fromString(r["date"].toString(), "yyyy-MM-dd hh:mm:ss");
    // Logging takes the time from the system clock, so the date can be checked only within a
    // margin, here two minutes either way.
    EXPECT_LT(std::abs(printed.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(PrintLogTest, RecordTextsReadBackByKind)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPrintLogItem>()> make;
        const char* extra; // as the independent reader splits it
    };
    // The writer's extra field holds both error counts in four digits each (0003 and 0012), then
    // the user name padded with spaces.
    auto writer = [] {
        auto w = TPrintLogItem::CreateItem(plItemStamp);
        auto* r = static_cast<TPrintLogRFIDWriter*>(w.get());
        r->FErrsFixed = 3;
        r->FErrsNotFixed = 12;
        r->FUserName = "stamp-desk";
        return w;
    };
    // Both single kinds share one layout: the tag padded to ten characters, then the padded user
    // name. The item type alone tells them apart.
    auto single = [](int type) {
        auto s = TPrintLogItem::CreateItem(type);
        auto* r = static_cast<TPrintLogRFIDSingle*>(s.get());
        r->FTagID = "0011AABB";
        r->FUserName = "field user";
        return s;
    };
    const Case cases[] = {
        {"tag writer", writer, "00030012stamp-desk                      "},
        {"single tag", [&] { return single(plItemSingle); }, "0011AABB  field user                      "},
        {"VozeRuv", [&] { return single(plItemVozeRuv); }, "0011AABB  field user                      "},
        {"usage", [] { return usage("QZ-1", at(2026, 1, 2), 5, 6, 7); }, "000007A1B2C3D4  "},
        {"usage with a seven-digit remainder", [] { return usage("QZ-1", at(2026, 1, 2), 5, 6, 1234567); },
         "1234567A1B2C3D4  "},
    };
    std::vector<std::unique_ptr<TPrintLogItem>> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = c.make();
        // The order code carries the two characters that matter to a comma-separated text. The
        // comma must survive inside the quotes, while a double quote is written as an apostrophe.
        item->FOrderCode = "QZ-\"7\", wide";
        item->SetDescription("Wrap \"A\"\r\nsecond line");
        item->FBatch = "B,1";
        item->FNoOfLabels = 9;
        item->FQty = 10;
        item->FSubmitted = true;
        // SetDescription already drops everything after the first line, but the quotes stay as
        // they are until the record is written as text.
        EXPECT_EQ(item->Description(), "Wrap \"A\"");
        auto back = TPrintLogItem::FromText(item->ToText());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetItemType(), item->GetItemType());
        EXPECT_EQ(back->FOrderCode, "QZ-'7', wide"); // a quote would end the field
        EXPECT_EQ(back->Description(), "Wrap 'A'");
        EXPECT_EQ(back->FBatch, "B,1");
        EXPECT_EQ(back->ExtraText(), QString::fromLatin1(c.extra));
        EXPECT_TRUE(back->FSubmitted);
        EXPECT_EQ(back->FNoOfLabels, 9);
        // The same items go through the file afterwards, so the scrambling and the length words
        // are tested with these texts too.
        written.push_back(std::move(item));
    }
    appendRecords(written);
    const QJsonArray independent = readLogIndependently();
    ASSERT_EQ(independent.size(), int(std::size(cases)));
    // Records come back in the order they were written, so index i is case i; index 4 is the
    // seven-digit remainder.
    for (int i = 0; i < independent.size(); ++i) {
        EXPECT_EQ(independent[i].toObject()["extra"].toString(), QString::fromLatin1(cases[i].extra)) << i;
        EXPECT_EQ(independent[i].toObject()["order"].toString(), "QZ-'7', wide");
    }
    EXPECT_EQ(independent[4].toObject()["remaining"].toInt(), 1234567);
    EXPECT_EQ(independent[4].toObject()["tag"].toString(), "A1B2C3D4");
}

TEST_F(PrintLogTest, TextsThatAreNoRecordAndOverlongRecords)
{
    // An older record without the description field.
    auto old = TPrintLogItem::FromText(R"(2,"5.6.0.9",2025-12-31 23:59:59,"QZ-9",3,4,1,"BX","000001AB        ",1)");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Description(), "");
    EXPECT_EQ(old->FBatch, "BX");
    EXPECT_TRUE(old->FByLength);
    EXPECT_EQ(static_cast<TPrintLogUsage*>(old.get())->FRemaining, 1);
    // In turn: type 5, a word where the label count belongs, month 13, an order code whose quote
    // never closes, and an empty text. FromText must answer each with null.
    for (const char* bad : {R"(5,"5.6.0.9",2025-12-31 23:59:59,"QZ-9","",3,4,1,"","",0)",
                            R"(2,"5.6.0.9",2025-12-31 23:59:59,"QZ-9","",three,4,1,"","",0)",
                            R"(2,"5.6.0.9",2025-13-31 23:59:59,"QZ-9","",3,4,1,"","",0)",
                            R"(2,"5.6.0.9",2025-12-31 23:59:59,"QZ-9)", ""})
        EXPECT_FALSE(TPrintLogItem::FromText(QString::fromLatin1(bad))) << bad;

    // Overlong records give up description first, then batch.
    struct Long {
        int description, batch;
        bool batchWhole;
    } longCases[] = {{900, 300, true}, {100, 1100, false}};
    // With 900 and 300 characters, shortening the description is enough and the batch stays whole.
    // With 100 and 1100 even an empty description does not make room, so the batch is cut as well.
    for (const Long& c : longCases) {
        auto longOne = usage("QZ-L", at(2026, 5, 5), 1, 1);
        longOne->SetDescription(QString(c.description, 'd'));
        longOne->FBatch = QString(c.batch, 'b');
        const QString text = longOne->ToText();
        // A shortened record uses the room completely. The two bytes kept back equal the size of
        // the length word that stands before each record in the file.
        EXPECT_EQ(text.size(), PrintLogRecordBytes - 2);
        auto back = TPrintLogItem::FromText(text);
        ASSERT_TRUE(back) << c.description;
        EXPECT_LT(back->Description().size(), c.description);
        EXPECT_EQ(back->FBatch.size() == c.batch, c.batchWhole);
        EXPECT_EQ(back->Description().isEmpty(), !c.batchWhole);
        // The extra field is read by position, so it must never be shortened to make room.
        EXPECT_EQ(back->ExtraText(), longOne->ExtraText());
    }
}

TEST_F(PrintLogTest, LogSkipsDamagedRecordsAndEndsAtAShortOne)
{
    std::vector<std::unique_ptr<TPrintLogItem>> items;
    items.push_back(usage("QZ-A", at(2026, 1, 1), 1, 2));
    items.push_back(usage("QZ-B", at(2026, 1, 1), 3, 4));
    appendRecords(items);
    {
        // A damaged text between two good records, then a short record.
        QFile f(TPrintLogFile::FileName());
        ASSERT_TRUE(f.open(QIODevice::Append));
        const QByteArray junk = ScrambleBytes(QByteArray(60, 'x'), SettingsScrambleKey());
        // The length word is right (0x3c is 60), and just the text is no record. The reader can
        // therefore step over it by its length and find QZ-C behind it. The explicit size 2 is
        // needed because the second byte is zero and would otherwise end the string.
        f.write(QByteArray("\x3c\x00", 2) + junk);
    }
    std::vector<std::unique_ptr<TPrintLogItem>> more;
    more.push_back(usage("QZ-C", at(2026, 1, 1), 5, 6));
    // The tail's length word is also right (0x10 is 16), so the file ends on a record boundary and
    // reading it raises no message.
    appendRecords(more, QByteArray("\x10\x00", 2) + QByteArray(16, 'y'));
    EXPECT_EQ(readTexts().size(), 3);
    QStringList orders;
    TPrintLogFile log;
    while (log.NextLine())
        orders << log.Line()->FOrderCode;
    EXPECT_EQ(orders, (QStringList{"QZ-A", "QZ-B", "QZ-C"}));
    EXPECT_TRUE(messages.isEmpty());

    // A length word beyond the file is a damaged log.
    QFile f(TPrintLogFile::FileName());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The bytes ff 03 are little-endian for 1023, but 100 bytes follow. The records read before
    // this point still have to be returned, and the damage is reported as a message.
    f.write(QByteArray("\xff\x03", 2) + QByteArray(100, 'z'));
    f.close();
    EXPECT_EQ(readTexts().size(), 3);
    EXPECT_EQ(messages.last(), "Error reading print log: Print log data is corrupted");
}

TEST_F(PrintLogTest, UploadPostsEachUsageOnceAndKeepsTheValidRecords)
{
    // The whole part of a date value is the day and the fraction is the time: 0.25 is 06:00, and
    // 0.01 more is about 14 minutes later on the same day. Starting from midnight keeps both
    // records on one day at whatever time the test runs.
    const plat::TDateTime today = std::floor(plat::Now()) + 0.25;
    std::vector<std::unique_ptr<TPrintLogItem>> items;
    items.push_back(usage("QZ-OLD", plat::Now() - 366, 10, 10)); // too old
    items.push_back(usage("QZ-SAME", today, 100, 400));
    items.push_back(usage("QZ-SAME", today + 0.01, 20, 80)); // same day: one post
    items.push_back(usage("QZ-SAME", today - 1, 5, 20));     // another day
    auto noLabels = usage("QZ-ZERO", today, 0, 0);
    items.push_back(std::move(noLabels));                    // not valid
    auto stamp = TPrintLogItem::CreateItem(plItemStamp);     // kept, never posted
    stamp->FOrderCode = "QZ-STAMP";
    stamp->FNoOfLabels = 1;
    stamp->FQty = 1;
    static_cast<TPrintLogRFID*>(stamp.get())->FUserName = "writer";
    items.push_back(std::move(stamp));
    appendRecords(items);

    TPrintLogFile::Submit();
    // Of the six records, the old one, the one without labels and the stamp cause no post. The two
    // of today are added up into one, and yesterday's makes the second.
    ASSERT_EQ(sent.size(), 2);
    const RecordingPost::Sent& first = sent[0];
    EXPECT_EQ(first.topic, "PrintLog");
    EXPECT_EQ(first.url, "https://updates.example/sub/ClientSubmit.php");
    EXPECT_EQ(first.timeout, 3);
    EXPECT_EQ(first.fields["OrderCode"], "QZ-SAME");
    // 100 + 20 labels and 400 + 80 pieces.
    EXPECT_EQ(first.fields["NoOfLabels"], "120");
    EXPECT_EQ(first.fields["Qty"], "480");
    EXPECT_EQ(first.fields["ItemType"], "2");
    EXPECT_EQ(first.fields["LineVersion"], DefaultProgramVersionInfo().strings.value("FileVersion"));
    EXPECT_EQ(first.fields["TagID"], "A1B2C3D4");
    EXPECT_EQ(first.fields["Remaining"], "40");
    EXPECT_EQ(first.fields["ByLength"], "0");
    // The added-up record keeps the time of the first of the two, 06:00. In this format mm is the
    // month and nn the minutes.
    EXPECT_EQ(first.fields["PrintDate"], plat::FormatDateTime("yyyy-mm-dd hh:nn:ss", today) + ".00");
    EXPECT_EQ(sent[1].fields["NoOfLabels"], "5");

    const QJsonArray after = readLogIndependently();
    // The file is rewritten with the added-up records: the old and the invalid one are gone, and
    // today's two are now one with 120 labels.
    ASSERT_EQ(after.size(), 3);
    QStringList orders;
    for (const auto& v : after) {
        orders << v.toObject()["order"].toString();
        // Type 2 is the usage record, the kind that was posted; the stamp keeps its flag at 0.
        EXPECT_EQ(v.toObject()["submitted"].toInt(), v.toObject()["type"].toInt() == 2 ? 1 : 0);
    }
    EXPECT_EQ(orders, (QStringList{"QZ-SAME", "QZ-SAME", "QZ-STAMP"}));
    EXPECT_EQ(after[0].toObject()["labels"].toInt(), 120);

    // The submitted flags were saved in the file, so a second upload finds nothing left to send
    // and leaves the log as it is.
    sent.clear();
    TPrintLogFile::Submit();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(readLogIndependently().size(), 3);
}

TEST_F(PrintLogTest, FailedPostsLoseNothing)
{
    const plat::TDateTime today = std::floor(plat::Now()) + 0.5;
    // Each case starts with a new file. The four order codes differ, which keeps the records from
    // being added up, so post i belongs to record i.
    auto fill = [&] {
        QFile::remove(TPrintLogFile::FileName());
        std::vector<std::unique_ptr<TPrintLogItem>> items;
        for (int i = 0; i < 4; ++i)
            items.push_back(usage(QStringLiteral("QZ-%1").arg(i), today, 1 + i, 1));
        appendRecords(items);
    };
    struct Case {
        const char* name;
        std::function<int(int)> result;
        int posts;
        QList<int> submitted;
    } cases[] = {
        {"one failure, the next goes on", [](int i) { return i == 1 ? 422 : 200; }, 4, {1, 0, 1, 1}},
        {"two failures in a row stop", [](int i) { return i == 0 ? 200 : 404; }, 3, {1, 0, 0, 0}},
        {"an exception stops at once", [](int) -> int { throw std::runtime_error("socket gone"); }, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        sent.clear();
        postResult = c.result;
        TPrintLogFile::Submit();
        EXPECT_EQ(sent.size(), c.posts);
        const QJsonArray after = readLogIndependently();
        // Whatever the outcome of the posts, the four records are still in the file; just the
        // flags differ.
        ASSERT_EQ(after.size(), 4);
        QList<int> flags;
        for (const auto& v : after)
            flags << v.toObject()["submitted"].toInt();
        EXPECT_EQ(flags, c.submitted);
    }

    // Without the web update's post nothing is sent or marked.
    fill();
    sent.clear();
    // postResult still holds the throwing script of the last case, but without a post object it is
    // not reached.
    PrintLogHooks().CreatePost = nullptr;
    TPrintLogFile::Submit();
    EXPECT_TRUE(sent.isEmpty());
    for (const auto& v : readLogIndependently())
        EXPECT_EQ(v.toObject()["submitted"].toInt(), 0);
}

// The disk fills while a record is written: the part written is cut off
// again, so the records logged later read back (here and independently).
TEST_F(PrintLogTest, AFailedAppendLeavesNoPartRecord)
{
    TMaterial m;
    m.SetOrderCode("QZ-FILL");
    m.SetQuantity(840);
    for (int i = 0; i < 100; ++i)
        TPrintLogFile::log(1 + i, 0, "before", m, plItemUsage, 0);
    const qint64 before = QFileInfo(TPrintLogFile::FileName()).size();
    {
        // The file may grow by 30 bytes only: the record is written in part.
        struct rlimit kept {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, as it does on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = kept;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the process
        // raise the soft one again afterwards.
        tight.rlim_cur = rlim_t(before + 30);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        m.SetOrderCode("QZ-LOST");
        TPrintLogFile::log(500, 0, "full disk", m, plItemUsage, 0);
        // The limit holds for the files of the whole process, so it is lifted before anything else
        // is written, and the signal handler comes back after that.
        setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(QFileInfo(TPrintLogFile::FileName()).size(), before);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("Unable to write print log")) << messages.last().toStdString();
    m.SetOrderCode("QZ-AFTER");
    TPrintLogFile::log(7, 0, "after", m, plItemUsage, 0);
    const QJsonArray records = readLogIndependently();
    // 100 records from before and the one logged afterwards; QZ-LOST is missing without a trace.
    ASSERT_EQ(records.size(), 101);
    EXPECT_EQ(records[100].toObject()["order"].toString(), "QZ-AFTER");
    const QStringList texts = readTexts();
    ASSERT_EQ(texts.size(), 101);
    EXPECT_TRUE(texts.last().contains("QZ-AFTER"));
}

// A record written in part by an older program (or cut by a crash) hides
// nothing: the reader goes on at the next whole record, and an upload keeps
// every record it read.
TEST_F(PrintLogTest, ARecordWrittenInPartIsPassedOver)
{
    const plat::TDateTime today = std::floor(plat::Now()) + 0.5;
    std::vector<std::unique_ptr<TPrintLogItem>> first, rest;
    first.push_back(usage("QZ-A", today, 1, 2));
    const QString part = usage("QZ-PART", today, 9, 9)->ToText();
    const QByteArray scrambled = ScrambleBytes(part.toLatin1(), SettingsScrambleKey());
    char len[2];
    qToLittleEndian<quint16>(quint16(scrambled.size()), len);
    // The length word announces the whole record, but half of its bytes follow. A reader that
    // trusted the length would take the beginning of QZ-B for the missing half and lose its place
    // in the file.
    appendRecords(first, QByteArray(len, 2) + scrambled.left(scrambled.size() / 2));
    rest.push_back(usage("QZ-B", today, 3, 4));
    rest.push_back(usage("QZ-C", today - 1, 5, 6));
    appendRecords(rest);
    QStringList orders;
    {
        // The block closes this reader before the upload works on the same file.
        TPrintLogFile log;
        while (log.NextLine())
            orders << log.Line()->FOrderCode;
    }
    EXPECT_EQ(orders, (QStringList{"QZ-A", "QZ-B", "QZ-C"}));

    TPrintLogFile::Submit();
    // The three order codes differ, so nothing is added up and each record makes its own post.
    EXPECT_EQ(sent.size(), 3);
    QStringList kept;
    for (const auto& v : readLogIndependently())
        kept << v.toObject()["order"].toString();
    EXPECT_EQ(kept, (QStringList{"QZ-A", "QZ-B", "QZ-C"}));
}

// A record logged while the upload posts (a print run meanwhile, or
// another instance) is still in the log afterwards, unsent.
TEST_F(PrintLogTest, AnUploadKeepsTheRecordsLoggedWhileItPosts)
{
    const plat::TDateTime today = std::floor(plat::Now()) + 0.5;
    std::vector<std::unique_ptr<TPrintLogItem>> items;
    items.push_back(usage("QZ-SENT", today, 2, 2));
    appendRecords(items);
    TMaterial m;
    m.SetOrderCode("QZ-MEANWHILE");
    m.SetQuantity(100);
    postResult = [&](int) {
        // This runs in the middle of Submit, after the upload has read the log. An upload that
        // simply wrote back what it had read would lose this record.
        TPrintLogFile::log(4, 0, "printer", m, plItemUsage, 0);
        return 200;
    };
    TPrintLogFile::Submit();
    // The new record waits for the next upload; had it been posted in this one, the script would
    // have been called, and would have logged, again.
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray after = readLogIndependently();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].toObject()["order"].toString(), "QZ-SENT");
    EXPECT_EQ(after[0].toObject()["submitted"].toInt(), 1);
    EXPECT_EQ(after[1].toObject()["order"].toString(), "QZ-MEANWHILE");
    EXPECT_EQ(after[1].toObject()["submitted"].toInt(), 0);
}

// A log opened before an upload replaced the file (another instance, or a
// long print run) appends to the file there now, not to the replaced one.
TEST_F(PrintLogTest, AnAppendAfterAnUploadReachesTheNewLog)
{
    const plat::TDateTime today = std::floor(plat::Now()) + 0.5;
    std::vector<std::unique_ptr<TPrintLogItem>> items;
    items.push_back(usage("QZ-FIRST", today, 2, 2));
    appendRecords(items);
    TPrintLogFile open;
    // Asking for the file makes sure that this log really has it open before the upload puts
    // another one in its place.
    ASSERT_NE(open.File(), nullptr);
    TPrintLogFile::Submit();
    TMaterial m;
    m.SetOrderCode("QZ-LATER");
    m.SetQuantity(100);
    // Written through the old handle, this record would go to the replaced file and would not
    // appear in the list below.
    open.LogLine(3, 0, "printer", m, plItemUsage, 0);
    QStringList orders;
    for (const auto& v : readLogIndependently())
        orders << v.toObject()["order"].toString();
    EXPECT_EQ(orders, (QStringList{"QZ-FIRST", "QZ-LATER"}));
}

TEST_F(PrintLogTest, ViewerShowsEveryKind)
{
    {
        TfrmPrintLog empty;
        empty.show();
        // An empty log still shows the heading row and one blank row.
        EXPECT_EQ(empty.gridLog->RowCount(), 2);
        EXPECT_EQ(empty.gridLog->Cell(0, 0), "Date");
        EXPECT_EQ(empty.gridLog->Cell(7, 0), "Batch/Type");
        EXPECT_TRUE(empty.gridLog->Cell(1, 1).isEmpty());
    }
    const plat::TDateTime when = at(2026, 11, 20, 14, 5);
    std::vector<std::unique_ptr<TPrintLogItem>> items;
    items.push_back(usage("QZ1701-300", when, 120, 480, 360));
    auto length = usage("QZ5300-50M", when, 12, 2400, 47600);
    // By length, quantity and remaining are shown in mm; the usage helper otherwise sets a count,
    // shown as pages.
    length->FByLength = true;
    length->FBatch = "B-2231";
    items.push_back(std::move(length));
    auto w = TPrintLogItem::CreateItem(plItemStamp);
    w->FPrintDate = when;
    w->FOrderCode = "QZ-STAMPED";
    w->FNoOfLabels = 24;
    w->FBatch = "B-19";
    static_cast<TPrintLogRFIDWriter*>(w.get())->FUserName = "stamp-desk";
    static_cast<TPrintLogRFIDWriter*>(w.get())->FErrsFixed = 2;
    static_cast<TPrintLogRFIDWriter*>(w.get())->FErrsNotFixed = 1;
    items.push_back(std::move(w));
    for (int type : {plItemSingle, plItemVozeRuv}) {
        auto s = TPrintLogItem::CreateItem(type);
        s->FPrintDate = when;
        s->FOrderCode = type == plItemSingle ? "QZ-SINGLE" : "QZ-VOZERUV";
        s->FNoOfLabels = 1;
        s->FBatch = "B-7";
        static_cast<TPrintLogRFIDSingle*>(s.get())->FUserName = "office";
        items.push_back(std::move(s));
    }
    appendRecords(items);

    TfrmPrintLog window;
    window.show();
    plat::StringGrid& g = *window.gridLog;
    EXPECT_FALSE(window.btnCancel->isVisible());
    EXPECT_EQ(window.windowTitle(), "Print Log");
    ASSERT_EQ(g.RowCount(), 6);
    // The columns change meaning with the kind. For records other than usage the fourth one shows
    // the user name instead of the tag, and the type is joined to the batch. The stamp puts its
    // fixed and not fixed errors (2 and 1) where usage has quantity and remaining.
    const QStringList want[] = {
        {"20-11-2026 14:05", "QZ1701-300", "120", "A1B2C3D4", "480", "360", "pages", ""},
        {"20-11-2026 14:05", "QZ5300-50M", "12", "A1B2C3D4", "2400", "47600", "mm", "B-2231"},
        {"20-11-2026 14:05", "QZ-STAMPED", "24", "stamp-desk", "2", "1", "mtrs", "B-19-Stamp"},
        {"20-11-2026 14:05", "QZ-SINGLE", "1", "office", "", "", "mtrs", "B-7-Single"},
        {"20-11-2026 14:05", "QZ-VOZERUV", "1", "office", "", "", "mtrs", "B-7-VozeRuv"},
    };
    for (int row = 1; row <= 5; ++row)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(g.Cell(c, row), want[row - 1][c]) << row << "," << c;
    // Every text shows whole: the date column holds the date and the time.
    const QFontMetrics fm(g.font());
    for (int row = 0; row <= 5; ++row)
        for (int c = 0; c < 8; ++c)
            EXPECT_GT(g.ColWidth(c), fm.horizontalAdvance(g.Cell(c, row))) << row << "," << c;
    EXPECT_GE(g.ColWidth(0), 100);
    SaveStockShot(window, "printing-printlog.png");

    // Columns follow the window; the "Printed" column never drops to 42.
    const int printed = g.ColWidth(2);
    window.resize(window.width() * 2, window.height());
    EXPECT_EQ(g.ColWidth(2), printed * 2);
    // The width passed is the one at which the column would scale to 42 or just below. If the
    // column is 100 wide in a window of 1000, that is 420. The refusal must leave the columns
    // untouched, as the next check shows.
    EXPECT_FALSE(window.FormCanResize(int(window.width() * 42.0 / g.ColWidth(2))));
    EXPECT_EQ(g.ColWidth(2), printed * 2);
    // One pixel over the width for 43 is accepted, 431 in the same example. The added 1 makes up
    // for the fraction that int() cuts off.
    EXPECT_TRUE(window.FormCanResize(int(window.width() * 43.0 / g.ColWidth(2)) + 1));
    EXPECT_GT(g.ColWidth(2), 42);
}
