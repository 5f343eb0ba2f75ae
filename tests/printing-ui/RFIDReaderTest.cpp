/*
 * Checks the tag reader classes at three levels. The ReaderKeys tests drive the base class through
 * a recorder that keeps what would be sent, so key slots, hex conversion and key loading need no
 * device. The ReaderCard tests run the Duali reader against a simulated card and compare its
 * answers with the blocks, commands and port calls the simulator saw. Most of them call GetTarget
 * and then InitCard before they touch a block. The ReaderLibrary tests build the reader on library
 * names that must be refused and on a library that lacks some entry points.
 */
#include "RFIDTestSupport.h"

#include "printing/RFIDDuali.h"
#include "printing/RFIDReader.h"

#include "foundation/ui/Confirm.h"

#include <QCoreApplication>

namespace {

// Takes the spaces out before decoding, so expected bytes can be written in groups: "04 00 A1"
// gives three bytes.
QByteArray bytesOf(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// A reader whose device is a recorder: what the base class sends.
class RecordingReader : public TRFIDReader {
public:
    // The overrides that record nothing give fixed answers; only DirectCommand and LoadKey keep
    // what they were given.
    int32_t WriteBlock(int32_t, int32_t, const QByteArray&) override { return 0; }
    bool ReadBlock(int32_t, int32_t, QByteArray&) override { return false; }
    int32_t DirectCommand(uint8_t command, const QByteArray& data, int32_t length, QByteArray&, int32_t) override
    {
        // The data is cut to the length passed with it, so a caller that passes too short a length
        // shows up as missing bytes.
        sent.push_back({command, data.left(length)});
        // Copied while the call runs, because sendCommand has put the flag back by the time a test
        // can look.
        loggingDuringExchange = FisLogging;
        return 0;
    }
    bool OpenDevice() override { return true; }
    bool LoadKey(const QString& key, int32_t slot, int32_t type) override
    {
        // Kept as slot/type:key, so slot 1 with type 4 is recorded as "1/4:" and the key text.
        loaded << QStringLiteral("%1/%2:%3").arg(slot).arg(type).arg(key);
        // The entry is added before the comparison, so failAt counts calls from one and the
        // failing call is recorded too. The size is at least 1 here, so the default of -1 matches
        // no call and every load succeeds.
        return loaded.size() != failAt;
    }
    bool MFAuth(int32_t, int32_t, int32_t, int32_t, bool) override { return false; }
    bool GetTarget() override { return false; }
    void Beep() override {}

    QVector<QPair<uint8_t, QByteArray>> sent;
    // Starts as true, so a false found after a command can only have been copied in by
    // DirectCommand.
    bool loggingDuringExchange = true;
    QStringList loaded;
    int failAt = -1;
};

class ReaderKeys : public RFIDTest {};

// Looks for the text inside each line, in upper or lower case. An empty needle is found in any
// line, so callers have to leave empty texts out.
bool logMentions(const QStringList& lines, const QString& needle)
{
    for (const QString& l : lines)
        if (l.contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

TEST_F(ReaderKeys, SlotsHoldTheFiveKeysAndOutsideIsTheTransportKey)
{
    RecordingReader r;
    EXPECT_EQ(r.GetKeyCount(), 5);
    // Slots 0 to 4 are the real ones. 5 is the first past the end, 7 lies further out and -1 is
    // below the start; all three must give the same text as slot 0.
    const struct {
        int slot;
        QString key;
    } cases[] = {
        {0, "FF FF FF FF FF FF"},
        {1, TestTagKeyA},
        {2, TestTagKeyB},
        {3, "A0 A1 A2 A3 A4 A5"},
        {4, "00 00 00 00 00 00"},
        {5, "FF FF FF FF FF FF"},
        {7, "FF FF FF FF FF FF"},
        {-1, "FF FF FF FF FF FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.GetKey(c.slot), c.key) << c.slot;
}

TEST_F(ReaderKeys, MalformedKeySettingFallsBackWithoutLoggingIt)
{
    // One text for each way of being malformed: too few bytes, a digit that is not hex, a byte too
    // many, and nothing at all.
    const QString bad[] = {"12 34", "GG 11 22 33 44 55", "11 22 33 44 55 66 77", ""};
    for (const QString& text : bad) {
        setSetting("settings\\Obfuscation", "TagSectorKeyA", text);
        // Emptied for each text, so the log check below sees only the lines this text caused.
        dumps.clear();
        // Built after the setting is changed, and anew for each text, so no key held by an earlier
        // reader can give the answer.
        RecordingReader r;
        EXPECT_EQ(r.GetKey(1), QString::fromLatin1(DefaultTagSectorKeyA)) << text.toStdString();
        // An empty text would be found in any log line, so it is left out of this check.
        if (!text.isEmpty()) {
            EXPECT_FALSE(logMentions(dumps, text)) << text.toStdString();
        }
    }
    // The comparison is on exact text, so a setting in lower case must come back in the spelling
    // of TestTagKeyA.
    setSetting("settings\\Obfuscation", "TagSectorKeyA", "5a 11 c3 7e 90 2d");
    EXPECT_EQ(RecordingReader().GetKey(1), QString::fromLatin1(TestTagKeyA));
}

TEST_F(ReaderKeys, SendCommandSendsTheHexBytesUnlogged)
{
    // The digits may come with or without spaces and in either case. An empty text still sends the
    // command, with no data.
    const struct {
        QString hex;
        QByteArray bytes;
    } cases[] = {
        {"01 00 01 0F", bytesOf("01 00 01 0F")},
        {"0a0B", bytesOf("0A 0B")},
        {"2F 00 01 FF FF FF FF FF FF", bytesOf("2F 00 01 FF FF FF FF FF FF")},
        {"ABC", bytesOf("AB")}, // an odd last digit is dropped
        {"", QByteArray()},
    };
    for (const auto& c : cases) {
        RecordingReader r;
        // Switched on first, so the last two checks show that sendCommand turns logging off for
        // the exchange and puts it back afterwards.
        r.FisLogging = true;
        QByteArray reply;
        EXPECT_EQ(r.sendCommand(0x31, c.hex, reply, 3000), 0);
        // An ASSERT, because sent[0] below would be out of range if nothing had been sent.
        ASSERT_EQ(r.sent.size(), 1);
        EXPECT_EQ(r.sent[0].first, 0x31);
        EXPECT_EQ(r.sent[0].second, c.bytes) << c.hex.toStdString();
        EXPECT_FALSE(r.loggingDuringExchange);
        EXPECT_TRUE(r.FisLogging);
    }
}

TEST_F(ReaderKeys, LoadKeysLoadsEverySlotAsAThenBAndStopsAtAFailure)
{
    RecordingReader r;
    EXPECT_TRUE(r.LoadKeys());
    // Five slots with two key types each make ten loads, and the load at index i belongs to slot i
    // / 2. Index 3 is therefore slot 1 with type 4, and index 9 is slot 4 with type 4.
    ASSERT_EQ(r.loaded.size(), 10);
    EXPECT_EQ(r.loaded[0], "0/0:FF FF FF FF FF FF");
    EXPECT_EQ(r.loaded[1], "0/4:FF FF FF FF FF FF");
    EXPECT_EQ(r.loaded[3], QStringLiteral("1/4:") + TestTagKeyA);
    EXPECT_EQ(r.loaded[9], "4/4:00 00 00 00 00 00");

    RecordingReader failing;
    failing.failAt = 4; // slot 1, key B
    EXPECT_FALSE(failing.LoadKeys());
    // Loads 1 and 2 are slot 0, loads 3 and 4 are slot 1. A count of four shows that nothing was
    // tried after the refused load.
    EXPECT_EQ(failing.loaded.size(), 4);
}

// ---------------------------------------------------------------- the card

class ReaderCard : public RFIDTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so that the card goes into a simulator that is ready and the
        // reader is made after that.
        RFIDTest::SetUp();
        sim->insertCard(TestCardId);
        reader = makeReader();
    }
    // The 16 bytes of a sector trailer as InitCard must leave it: six bytes of key A, four access
    // bytes, six bytes of key B.
    QByteArray setUpTrailer() const { return bytesOf(TestTagKeyA) + bytesOf("78 77 88 69") + bytesOf(TestTagKeyB); }
    QVector<uint8_t> codes() const
    {
        QVector<uint8_t> out;
        for (const auto& c : sim->commands())
            out << c.code;
        return out;
    }
    // Released with the fixture object, which is after the base TearDown has run but before the
    // members of RFIDTest are destroyed.
    std::unique_ptr<TRFIDDuAPIReader> reader;
};

TEST_F(ReaderCard, BlankTagGetsSectorsThreeToFourteenSetUp)
{
    ASSERT_TRUE(reader->GetTarget());
    ASSERT_TRUE(reader->InitCard());
    const QByteArray transport = bytesOf("FF FF FF FF FF FF FF 07 80 69 FF FF FF FF FF FF");
    // Sectors 0 to 2 and 15 are outside the range InitCard sets up and must keep the transport
    // trailer.
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(sim->block(TestCardId, s, 3), s >= 3 && s <= 14 ? setUpTrailer() : transport) << s;
    QVector<int32_t> trailers;
    for (int s = 3; s <= 14; ++s)
        trailers << s * 4 + 3;
    // A trailer is block 3 of its sector, so sector 3 gives 3 * 4 + 3 = 15 and sector 14 gives 59.
    // Comparing the whole list shows that InitCard wrote nothing else, wrote no trailer twice and
    // went upwards.
    EXPECT_EQ(sim->writtenBlocks(), trailers);
}

TEST_F(ReaderCard, SetUpTagIsOnlyAuthenticatedWithKeyOne)
{
    ASSERT_TRUE(reader->GetTarget());
    ASSERT_TRUE(reader->InitCard());
    // Drops the commands and writes of the first InitCard, which would otherwise be counted with
    // those of the second.
    sim->clearLog();
    ASSERT_TRUE(reader->InitCard());
    const auto cmds = sim->commands();
    ASSERT_EQ(cmds.size(), 2);
    // The transport key is tried and refused, then key 1 opens sector 3.
    EXPECT_EQ(cmds[0].code, _DEA_REQ_ANTI_AUTH);
    // The last byte is the block, 0F or 15, the trailer of sector 3. The byte before it is the key
    // slot: 00 here and 01 in the second command.
    EXPECT_EQ(cmds[0].data, bytesOf("01 00 00 0F"));
    EXPECT_EQ(cmds[1].code, _DEA_REQ_ANTI_AUTH);
    EXPECT_EQ(cmds[1].data, bytesOf("01 00 01 0F"));
    EXPECT_TRUE(sim->writtenBlocks().isEmpty());
}

TEST_F(ReaderCard, UnreadableTrailerStopsInitCard)
{
    ASSERT_TRUE(reader->GetTarget());
    sim->injectStatus(_DEA_READ, 18, /*skip*/ 1); // sector 3 reads, sector 4 does not
    EXPECT_FALSE(reader->InitCard());
    // Each trailer is written before the next sector is read, so a failure partway leaves the card
    // half set up: block 15 of sector 3 is written, while sector 4 and those after it are
    // untouched.
    EXPECT_EQ(sim->writtenBlocks(), QVector<int32_t>{15});
    EXPECT_NE(sim->block(TestCardId, 5, 3), setUpTrailer());
    EXPECT_TRUE(log().contains("RFID :rfid:SetSectorKey sector 4 failed to read block 3"));
}

TEST_F(ReaderCard, CardEnforcesTheTrailerAccessConditions)
{
    ASSERT_TRUE(reader->GetTarget());
    ASSERT_TRUE(reader->InitCard());
    const QByteArray data = bytesOf("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    // After InitCard key A may only read the data blocks, while key B may read and write them.
    // Neither the data write nor the trailer write with key A may go through.
    const struct {
        const char* what;
        int slot, type, sector, block;
        bool write, ok;
    } cases[] = {
        {"data write with key A", RFIDSlotRead, RFIDKeyA, 4, 1, true, false},
        {"data write with key B", RFIDSlotWrite, RFIDKeyB, 4, 1, true, true},
        {"data read with key A", RFIDSlotRead, RFIDKeyA, 4, 1, false, true},
        {"data read with key B", RFIDSlotWrite, RFIDKeyB, 4, 1, false, true},
        {"trailer write with key A", RFIDSlotRead, RFIDKeyA, 4, 3, true, false},
        {"transport key on a set-up sector", RFIDSlotTransport, RFIDKeyA, 4, 0, false, false},
        {"transport key on an unused sector", RFIDSlotTransport, RFIDKeyA, 1, 0, false, true},
        {"manufacturer block", RFIDSlotTransport, RFIDKeyA, 0, 0, true, false},
        {"key B of a sector whose key B is readable", RFIDSlotTransport, RFIDKeyB, 1, 0, false, false},
    };
    // The rows share one card and their order counts: the write with key B stores the data that
    // the later rows read. There is no new GetTarget in between, so an allowed access must also
    // work right after a refused one.
    for (const auto& c : cases) {
        QByteArray back;
        const bool ok = c.write ? reader->WriteData(data, c.slot, c.type, c.sector, c.block)
                                : reader->ReadData(back, c.slot, c.type, c.sector, c.block);
        EXPECT_EQ(ok, c.ok) << c.what;
    }
    // The data is from the one allowed write, and the refused trailer write has changed nothing.
    EXPECT_EQ(sim->block(TestCardId, 4, 1), data);
    EXPECT_EQ(sim->block(TestCardId, 4, 3), setUpTrailer());
    // Reading a trailer gives key A as zeros and, here, key B as zeros too.
    QByteArray trailer;
    ASSERT_TRUE(reader->ReadData(trailer, RFIDSlotRead, RFIDKeyA, 4, 3));
    EXPECT_EQ(trailer, QByteArray(6, '\0') + bytesOf("78 77 88 69") + QByteArray(6, '\0'));
}

TEST_F(ReaderCard, DifferingReadBackFailsTheWrite)
{
    ASSERT_TRUE(reader->GetTarget());
    ASSERT_TRUE(reader->InitCard());
    const QByteArray data(16, 'x');
    // Spoils a single write, so WriteData must notice the difference when it reads the block back.
    // The same call made again then succeeds.
    sim->corruptNextWrite();
    EXPECT_FALSE(reader->WriteData(data, RFIDSlotWrite, RFIDKeyB, 5, 0));
    EXPECT_TRUE(reader->WriteData(data, RFIDSlotWrite, RFIDKeyB, 5, 0));
    EXPECT_EQ(sim->block(TestCardId, 5, 0), data);
}

TEST_F(ReaderCard, CardSearchFindsTheReaderOnItsPortAndReadsTheId)
{
    sim->attachReader(107);
    ASSERT_TRUE(reader->GetTarget());
    QVector<int32_t> expected;
    // The search goes up from port 100 and stops at the first port that opens, which makes eight
    // calls for a reader on 107.
    for (int p = 100; p <= 107; ++p)
        expected << p;
    EXPECT_EQ(sim->takeInitCalls(), expected);
    EXPECT_EQ(reader->PortNo, 107);
    // sCardID holds one character for each id byte, MF_ID the same four bytes as a number, and
    // HexCardID their lower-case hex digits.
    EXPECT_EQ(reader->sCardID, QString::fromLatin1("\xA1\xB2\xC3\xD4"));
    EXPECT_EQ(reader->MF_ID, TestCardId);
    EXPECT_EQ(reader->HexCardID(), "a1b2c3d4");
    EXPECT_TRUE(log().contains("RFID :rfid:GetTarget CardID=\"a1b2c3d4, MF_ID = A1B2C3D4"));
    EXPECT_TRUE(reader->SameId(QString::fromLatin1("\xA1\xB2\xC3\xD4")));
    EXPECT_FALSE(reader->SameId(QString::fromLatin1("\xA1\xB2\xC3\xD5")));
}

TEST_F(ReaderCard, WithoutAReaderEachSearchTriesPortsOnce)
{
    sim->attachReader(0);
    QVector<int32_t> all;
    for (int p = 100; p <= 120; ++p)
        all << p;
    // takeInitCalls empties the list it returns. The second search must therefore show the 21
    // ports again by itself, not 42 calls.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(reader->GetTarget());
        EXPECT_EQ(sim->takeInitCalls(), all);
    }
    EXPECT_EQ(reader->PortNo, 0);
    // A port that answers with a failure code is not open either.
    sim->attachReader(100);
    sim->forceInitResult(200);
    EXPECT_FALSE(reader->GetTarget());
    // A port that answers ends the search even when its answer is a failure, so 101 and above are
    // not tried.
    EXPECT_EQ(sim->takeInitCalls(), QVector<int32_t>{100});
}

TEST_F(ReaderCard, ShortOrOversizedRepliesFailWithoutReadingPast)
{
    // The id starts after two leading bytes and needs four of its own. "04 00 A1 B2 C3" is one
    // byte short, while "04 00 01 02 03 04" gives the id 01 02 03 04.
    const struct {
        QByteArray reply;
        bool found;
    } findCases[] = {
        {bytesOf("04 00 A1 B2 C3"), false},
        {bytesOf("04"), false},
        {QByteArray(), false},
        {bytesOf("04 00 01 02 03 04"), true},
    };
    for (const auto& c : findCases) {
        sim->injectReply(_DE_FIND_CARD, c.reply);
        EXPECT_EQ(reader->GetTarget(), c.found) << c.reply.toHex().toStdString();
        // A failed search must also clear the id of the card found before.
        EXPECT_EQ(reader->sCardID.size(), c.found ? 4 : 0);
    }
    EXPECT_EQ(reader->sCardID, QString::fromLatin1("\x01\x02\x03\x04"));

    // The last injected reply left an id that is not the inserted card's, so the real card is
    // searched for again.
    ASSERT_TRUE(reader->GetTarget());
    ASSERT_TRUE(reader->InitCard());
    // One byte more than the reply buffer holds, far more than it holds, and a negative length.
    for (int32_t length : {TRFIDDuAPIReader::ReplyBufferSize + 1, 5000, -1}) {
        // Done anew for each length, so that the claimed reply length is the only thing wrong with
        // the read that follows.
        ASSERT_TRUE(reader->MFAuth(RFIDSlotRead, RFIDKeyA, 3, 0, true));
        sim->injectReplyLength(_DEA_READ, length);
        QByteArray reply;
        // "0C" is block 12, the first block of sector 3, which the line above has just opened.
        EXPECT_EQ(reader->sendCommand(_DEA_READ, "0C", reply, 3000), _APP_TOO_SMALL_RECVBUF) << length;
        EXPECT_TRUE(reply.isEmpty());
    }
    QByteArray reply;
    // Claims two bytes of data where there is only one, so the call must be refused.
    EXPECT_EQ(reader->DirectCommand(_DEA_READ, QByteArray(1, '\x0C'), 2, reply, 3000), _APP_INVALID_SENDDATA_LEN);
}

TEST_F(ReaderCard, CommandAndStatusTexts)
{
    // Each text ends in the code as two hex digits, so 9 is shown as $09. Codes without an entry,
    // 8 and 300, give an empty text.
    const struct {
        int32_t code;
        QString text;
    } commands[] = {
        {40, "_DEA_WRITE: Write Mifare ($28)"},
        {76, "_DE_FIND_CARD: RF Find Card ($4C)"},
        {9, "_DE_INF_GET: Get Device Information ($09)"},
        {203, "_DE_CARD_BYPASS: Contact Card Bypass ($CB)"},
        {8, ""},
        {300, ""},
    };
    for (const auto& c : commands)
        EXPECT_EQ(TRFIDDualiDecode::CMDToText(c.code), c.text) << c.code;

    const TRFIDReader* none = nullptr;
    // Without a reader only the built-in text is used. With one, the library's text follows after
    // " :: ", and stands alone when the code has no built-in text, as for 9.
    const struct {
        int32_t code;
        const TRFIDReader* with;
        QString text;
    } statuses[] = {
        {0, none, "_DE_RESP_OK: Received correct response from card"},
        {240, none, "_DE_UNKNOWN_API: No API function loaded for this operation"},
        {1003, none, "_APP_TIMEOUT_ERROR: APP - Timeout"},
        {9, none, ""},
        {9, reader.get(), " :: QV-SIM status 9"},
        {147, reader.get(), "_DE_RESP_TIMEOUT: There is no response before time-out value :: QV-SIM status 147"},
    };
    for (const auto& c : statuses)
        EXPECT_EQ(TRFIDDualiDecode::RespToText(c.code, c.with), c.text) << c.code;

    // A text without its end is left out rather than read past.
    sim->unterminatedTexts(true);
    // Without the library's part the built-in text stands alone, with no " :: " after it, and
    // status 9 is left with nothing.
    EXPECT_EQ(TRFIDDualiDecode::RespToText(2, reader.get()), "_DE_RESP_NO_RESP: No response from card");
    EXPECT_EQ(TRFIDDualiDecode::RespToText(9, reader.get()), "");
}

TEST_F(ReaderCard, VersionBuzzerAndFailedAuthenticationAreLoggedWithoutKeys)
{
    EXPECT_EQ(reader->GetAPIVersion(), "QV-SIM 1.0");
    EXPECT_TRUE(log().contains("RFID :rfid:GetAPIVersion version (l=10) \"QV-SIM 1.0\""));
    const int64_t before = clock;
    reader->Beep();
    // The fixture's own clock is measured, not real time, so the step can be compared exactly.
    EXPECT_EQ(clock - before, 100);
    EXPECT_TRUE(log().contains("RFID :rfid:Buzzer On done"));
    EXPECT_TRUE(log().contains("RFID :rfid:Buzzer Off done"));

    ASSERT_TRUE(reader->GetTarget());
    ASSERT_TRUE(reader->InitCard());
    // Sector 3 now holds the test keys, so the transport key in slot 0 is refused. The log gives
    // the block as 0000000D, which is 3 * 4 + 1 = 13.
    EXPECT_FALSE(reader->MFAuth(RFIDSlotTransport, RFIDKeyA, 3, 1, true));
    EXPECT_TRUE(log().contains("RFID :rfid:MFAuth 00 key 00 Sector 03 Block 01 (0000000D) failed:"
                               "_DE_RESP_CMD_NOT_AUTH: This command is not authenticated :: QV-SIM status 10"));
    // Without LOGRFDATA a failed authentication stays out of the log.
    features[featLOGRFDATA] = false;
    dumps.clear();
    EXPECT_FALSE(reader->MFAuth(RFIDSlotTransport, RFIDKeyA, 3, 1, true));
    EXPECT_TRUE(dumps.isEmpty());

    for (const char* key : {TestTagKeyA, TestTagKeyB}) {
        const QString spaced = QString::fromLatin1(key);
        // The keys are looked for with and without spaces, since a log line could hold either
        // form.
        EXPECT_FALSE(logMentions(log(), spaced));
        EXPECT_FALSE(logMentions(log(), QString(spaced).remove(' ')));
    }

    sim->attachReader(0);
    reader->Beep();
    EXPECT_EQ(reader->GetAPIVersion(), "");
    EXPECT_TRUE(log().contains("RFID :rfid:Buzzer - device open failed"));
    EXPECT_TRUE(log().contains("RFID :rfid:GetAPIVersion failed - unable to open device"));
}

// ------------------------------------------------------------ the library

class ReaderLibrary : public RFIDTest {};

TEST_F(ReaderLibrary, MissingOrMisplacedLibraryGivesOneMessageAndStatus240)
{
    const QString here = QCoreApplication::applicationDirPath();
    // The setting must be the bare name of a file in the program folder. A full path, a relative
    // path, the parent folder and an empty name are refused just as a name that does not exist
    // fails.
    const QString names[] = {
        "libno-such-reader.so",
        here + "/" QV_RFIDSIM_FILE, // the real simulator, but named by path
        "../tests/" QV_RFIDSIM_FILE,
        "..",
        "",
    };
    // Nobody may answer this message for the user.
    int autoAnswers = 0;
    frmConfirm()->FAutoConfirm = [&autoAnswers] { return ++autoAnswers, 0; };
    bool answeredAutomatically = true;
    PrintServices().ShowInfo = [&](const QString& prompt, const QString& header, const QString&) {
        // Read while the message is up: the automatic answer must be taken away for that time and
        // be back once the constructor is done.
        answeredAutomatically = bool(frmConfirm()->FAutoConfirm);
        messages << header + ": " + prompt;
    };
    for (const QString& name : names) {
        setSetting("settings\\Options", "RFIDReaderLibrary", name);
        messages.clear();
        // Set to true again for each name, so that false must come from this reader's own message.
        answeredAutomatically = true;
        // The library is loaded in the constructor, so the message has already been given before
        // the first call below.
        TRFIDDuAPIReader reader;
        EXPECT_FALSE(answeredAutomatically);
        EXPECT_TRUE(frmConfirm()->FAutoConfirm);
        EXPECT_EQ(reader.APIHandle, nullptr) << name.toStdString();
        QByteArray reply;
        EXPECT_EQ(reader.DirectCommand(_DE_RFON, QByteArray(), 0, reply, 100), _DE_UNKNOWN_API);
        EXPECT_EQ(reader.sendCommand(_DE_FIND_CARD, "04 00 00 00 00", reply, 3000), _DE_UNKNOWN_API);
        EXPECT_FALSE(reader.OpenDevice());
        EXPECT_FALSE(reader.GetTarget());
        EXPECT_FALSE(reader.LoadKey(reader.GetKey(1), 1, RFIDKeyA));
        EXPECT_FALSE(reader.MFAuth(1, RFIDKeyA, 3, 0, true));
        EXPECT_FALSE(reader.ReadBlock(3, 0, reply));
        // WriteBlock answers with a number, and 0 is its answer when nothing could be sent.
        EXPECT_EQ(reader.WriteBlock(3, 0, QByteArray(16, 'a')), 0);
        EXPECT_FALSE(reader.InitCard());
        // Compared after all the calls, so it also shows that the calls themselves add no further
        // message.
        EXPECT_EQ(messages, QStringList{QStringLiteral("RFID Problem: RFID API DLL missing - please contact") +
                                        QChar(0x00A0) + QStringLiteral("support")})
            << name.toStdString();
    }
    EXPECT_TRUE(log().contains("RFID :rfid:Unable to load RFID API DLL"));
    // The refused name is told as the library it is on this system.
    EXPECT_TRUE(log().contains("RFID :rfid:RFID API library name \"../tests/" QV_RFIDSIM_FILE
                               "\" is not a file name of the program folder"));
    // Two of the names lead to the real simulator by path. No port call there shows that it was
    // not used through them.
    EXPECT_TRUE(sim->takeInitCalls().isEmpty());
    // The function refers to the local autoAnswers, so it must be gone before this test returns.
    frmConfirm()->FAutoConfirm = nullptr;
}

TEST_F(ReaderLibrary, MissingEntryPointsAreLoggedAndAnswer240)
{
    setSetting("settings\\Options", "RFIDReaderLibrary", QV_RFIDSIM_PARTIAL_FILE);
    // A handle of its own on the partial library, because the fixture's sim does not see the calls
    // made there.
    RFIDSim partial(QV_RFIDSIM_PARTIAL_FILE);
    partial.reset();
    partial.attachReader(100);
    TRFIDDuAPIReader reader;
    ASSERT_NE(reader.APIHandle, nullptr);
    // Missing entry points are only logged; the message to the user is kept for a library that
    // cannot be loaded at all.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(log().contains("RFID :rfid:API load failed for DE_ByPassCommand"));
    EXPECT_TRUE(log().contains("RFID :rfid:API load failed for GetErrMsg"));
    EXPECT_FALSE(log().contains("RFID :rfid:API load failed for DE_InitPort"));
    EXPECT_FALSE(reader.OpenDevice()); // the port opens, but RF on cannot be sent
    EXPECT_EQ(partial.takeInitCalls(), QVector<int32_t>{100});
    QByteArray reply;
    EXPECT_EQ(reader.DirectCommand(_DE_FIND_CARD, QByteArray(5, '\0'), 5, reply, 3000), _DE_UNKNOWN_API);
    // GetErrMsg is one of the missing entry points, so even with a reader only the built-in text
    // is given.
    EXPECT_EQ(TRFIDDualiDecode::RespToText(240, &reader), "_DE_UNKNOWN_API: No API function loaded for this operation");
    partial.reset();
}
