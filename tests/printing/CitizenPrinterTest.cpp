/*
 * Checks the bytes, the waits and the error answers of the Citizen label printer driver without a
 * device. Most tests set options, build a printer with CreatePrinter and often drive it through
 * runJob; the output lands in a capture spooler or a file and is compared with strings spelled
 * through crlf. A run to a spooler port gives two documents, first the set-up block, then the
 * header and the pages. Waits are measured on a virtual clock, so nothing sleeps. LastSetupSent,
 * PrintAbort and the feature switches live outside the printer object and steer what it does.
 */
#include "PrintTestSupport.h"

#include "printing/CitizenPrinter.h"
#include "printing/options/ThermalOptions.h"
#include "printing/ThermalPrinter.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Turns readable markers into control bytes, so that "{STX}L{CRLF}" becomes 02 4C 0D 0A. Text
// without markers passes through unchanged.
QByteArray crlf(const char* text) { return QByteArray(text).replace("{STX}", "\x02").replace("{ESC}", "\x1b").replace("{TAB}", "\t").replace("{CRLF}", "\r\n"); }

// Options of the worked example: 300 dpi, no sensor, cutter off, roll-back
// off, speed 2, darkness 25, cut position 120, a 50 mm portrait page.
void exampleOptions(TThermalOptions& o)
{
    o.SetDevice(tptCitizen300);
    o.SetRollBack(false);
    // Paper sizes are in micrometres. 50000 is 50 mm, which is 591 dots at 300 dpi and shows up as
    // c0500 in the header, in tenths of a millimetre; the width of 25000 gives the 295 dots that
    // runJob takes by default.
    o.SetPaperMuHeight(50000);
    o.SetPaperMuWidth(25000);
    o.Port = QStringLiteral("USB001");
}

// Runs one print of `pages` pages of the test page image.
std::unique_ptr<ThermalPrinter> runJob(const TThermalOptions& o, int pages = 1, int height = 591, int width = 295)
{
    auto p = ThermalPrinter::CreatePrinter(o, true, true);
    // A device without a driver gives a null pointer, which is handed on for the caller to check.
    if (!p)
        return p;
    // SetSize takes the height first. It must come before the picture is made, because it may cut
    // the requested size down, and testPage has to match the Width and Height that remain.
    p->SetSize(height, width);
    p->BeginDoc();
    for (int i = 0; i < pages; ++i) {
        p->Image().Assign(PrintingTest::testPage(p->Width(), p->Height()));
        p->Render();
        p->EndPage();
    }
    p->EndDoc();
    // A caller that ignores the result destroys the printer at the end of that statement, before
    // it looks at the spooler.
    return p;
}

QString writeTemp(const QString& name, const QByteArray& bytes)
{
    const QString path = qvtest::sandboxDir() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The destructor of f closes the file on return, so the bytes are on disk before the caller
    // hands the path to another process.
    return path;
}

// Decodes a 1-bit BMP with Python's struct module (an independent reader):
// "width height bpp" and the colours (0 black, 1 white) of the four corners
// top-left, top-right, bottom-left, bottom-right as displayed.
QString decodeWithPython(const QString& path)
{
    // Rows in the file run from the bottom up and are padded to 4 bytes, so a width of 295 gives a
    // stride of 40. Pixels are looked up through the palette, which makes the result independent
    // of which index is black. The corners are sampled 15 dots inside the edges, and a header that
    // breaks an assertion ends the script with a traceback.
    const char* script = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:2] == b'BM'
size, _, _, off = struct.unpack('<IHHI', d[2:14])
hs, w, h, planes, bpp, comp, isz = struct.unpack('<IiiHHII', d[14:38])
assert size == len(d) and hs == 40 and planes == 1 and comp == 0
pal = [d[54 + 4 * i: 58 + 4 * i] for i in range(2)]
stride = (w + 31) // 32 * 4
def px(x, y):
    row = h - 1 - y
    b = d[off + row * stride + x // 8]
    i = (b >> (7 - x % 8)) & 1
    return 0 if pal[i][:3] == b'\x00\x00\x00' else 1
print(w, h, bpp, px(15, 15), px(w - 15, 15), px(15, h - 15), px(w - 15, h - 15))
)PY";
    QProcess py;
    // The system interpreter: HOME is a sandbox here, so user shims may not work.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!py.waitForFinished(20000))
        return QStringLiteral("python3 did not run");
    // Error output is appended, so a traceback from the script appears in the failed comparison
    // instead of an empty string.
    return QString::fromLatin1(py.readAllStandardOutput()).trimmed() + QString::fromLatin1(py.readAllStandardError());
}

// The BMP picture inside a page write.
QByteArray bmpOf(const QByteArray& page)
{
    // The first "BM" is the start of the picture: the command before it, IBBLabel1, has no such
    // pair of letters. The length check makes sure that the four size bytes can be read.
    const int at = page.indexOf("BM");
    if (at < 0 || page.size() < at + 6)
        return QByteArray();
    // The file size is stored with the low byte first, so 96 5C 00 00 means 0x5C96, or 23702
    // bytes. It is needed to cut off the label format that follows the picture in the same write.
    // The casts to uint8_t keep bytes above 7F from being extended as negative numbers.
    const uint32_t size = uint8_t(page[at + 2]) | uint8_t(page[at + 3]) << 8 | uint8_t(page[at + 4]) << 16 |
                          uint32_t(uint8_t(page[at + 5])) << 24;
    return page.mid(at, size);
}

} // namespace

class CitizenPrinterTest : public PrintingTest {};

TEST_F(CitizenPrinterTest, WorkedExampleMatchesGoldenFile)
{
    TThermalOptions o;
    exampleOptions(o);
    setPrintRecord(0, 1, 1, 0);
    runJob(o);

    const auto& docs = spooler->documents();
    ASSERT_EQ(docs.size(), 2);
    // Document 1: the setup block alone, in one raw write.
    ASSERT_EQ(docs[0].writes.size(), 1);
    EXPECT_TRUE(docs[0].ended);
    EXPECT_EQ(docs[0].writes[0],
              crlf("~!!{CRLF}{STX}{ESC}~A{CRLF}MEDIA SENSOR{TAB}:{TAB}NONE{CRLF}"
                   "REFLECT SENSOR POSITION{TAB}:{TAB}0{TAB}DOTS{CRLF}ADJ REFLECT SENSOR POSITION{TAB}:{TAB}0{TAB}DOTS{CRLF}"
                   "SMALL MEDIA ADJUSTMENT{TAB}:{TAB}ON{CRLF}SMALL MEDIA LENGTH{TAB}:{TAB}5.0{TAB}MM{CRLF}"
                   "DOUBLE HEAT{TAB}:{TAB}OFF{CRLF}END{CRLF}"));
    // Document 2: the header, then the whole page, each one raw write.
    ASSERT_EQ(docs[1].writes.size(), 2);
    EXPECT_TRUE(docs[1].ended);
    // Several options can be read back here: speed 2 as the letter A, the cut position 120 as
    // Kf0120, the switched-off cutter as V0 and the 50 mm page length as c0500.
    EXPECT_EQ(docs[1].writes[0], crlf("{STX}{ESC}G0{CRLF}{STX}m{CRLF}{STX}O0559{CRLF}{STX}V0{CRLF}{STX}{ESC}t1{CRLF}"
                                      "{STX}c0500{CRLF}{STX}SA{CRLF}{STX}Kf0120{CRLF}"));
    const QByteArray page = docs[1].writes[1];
    // The picture is loaded first and the format that prints it by the name Label1 comes after it.
    // Only the two ends are compared here; the picture between them is covered by the golden file
    // below.
    EXPECT_TRUE(page.startsWith(crlf("{STX}qB{CRLF}{STX}IBBLabel1{CRLF}BM")));
    EXPECT_TRUE(page.endsWith(crlf("{STX}L{CRLF}D11{CRLF}m{CRLF}PA{CRLF}pA{CRLF}SA{CRLF}:0000{CRLF}A2{CRLF}H25{CRLF}"
                                   "1Y1100000000000Label1{CRLF}E{CRLF}")));
    // The setup job left the queue at once: neither the printer's delay
    // after it nor "ThermalInitDelay" after the header had to run out.
    EXPECT_EQ(clock, 0);

    QFile golden(QStringLiteral(QV_FIXTURES_DIR "/printing/document1.dpl"));
    // With this variable set the golden file is rewritten from the current output, and the
    // comparison below then passes whatever the driver sent. Look at the difference in the fixture
    // before keeping it.
    if (qEnvironmentVariableIsSet("QV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(spooler->allBytes());
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(spooler->allBytes(), golden.readAll());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The waits after the setup block end as soon as its job has left the
// queue; a job that stays (a paused queue) is waited out, 5000 ms (the
// printer's delay) after the block and 5000 ms ("ThermalInitDelay") after
// the header.
TEST_F(CitizenPrinterTest, TheSetupWaitEndsWhenItsJobLeavesTheQueue)
{
    // In the first case the job leaves at 1200 ms, which ends the wait after the block, and the
    // wait after the header adds nothing. In the second it stays, so both waits run out: 5000 +
    // 5000 = 10000 ms.
    struct Case {
        const char* what;
        uint32_t status;
        int64_t leavesAt; // virtual ms; -1: never
        int64_t waited;
    } cases[] = {
        {"printed after 1200 ms", plat::JobPrinting, 1200, 1200},
        {"paused queue", plat::JobPaused, -1, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spooler->clear();
        LastSetupSent.clear();
        spooler->setJobStatusAfterEnd(c.status);
        TThermalOptions o;
        exampleOptions(o);
        setPrintRecord(0, 1, 1, 0);
        clock = 0;
        // Takes the place of real waiting: each call moves the clock by the time asked for, and by
        // at least 1 ms so that a loop polling with 0 still comes to an end. The set-up job is the
        // first document, hence first(). The case is captured by value because the hook is stored
        // outside this loop.
        PrintServices().ProcessMessages = [this, c](int ms) {
            clock += std::max(ms, 1);
            if (c.leavesAt >= 0 && clock >= c.leavesAt && !spooler->documents().isEmpty())
                spooler->finishJob(spooler->documents().first().job);
        };
        auto p = ThermalPrinter::CreatePrinter(o, true, true);
        ASSERT_TRUE(p && p->Handle() != 0);
        ASSERT_TRUE(p->BeginDoc());
        EXPECT_GE(clock, c.waited);
        // The clock moves in the steps the driver asks for and can pass the mark a little; 100 ms
        // is the leeway.
        EXPECT_LT(clock, c.waited + 100);
        p->EndDoc();
        p->Close();
    }
    spooler->setJobStatusAfterEnd(0);
}

TEST_F(CitizenPrinterTest, PageBmpDecodesIndependently)
{
    struct Case {
        bool rotated;
        int height, width;
        const char* expect; // width height bpp and the four corners
    } cases[] = {
        // Portrait: the block stays top-left.
        {false, 591, 295, "295 591 1 0 1 1 1"},
        // A rotated 100 x 50 mm page (1181 x 590 dots) reaches the printer
        // 590 wide and 1181 high; the top edge becomes the left edge, its
        // left end at the bottom.
        {true, 590, 1181, "590 1181 1 1 1 0 1"},
    };
    for (const Case& c : cases) {
        spooler->clear();
        TThermalOptions o;
        exampleOptions(o);
        o.SetRotated(c.rotated);
        // The size goes in as the unrotated page, height first. In the rotated case 590 x 1181
        // must come out as 590 wide and 1181 high, with the black block moved from the top left to
        // the bottom left, a quarter turn counter-clockwise.
        runJob(o, 1, c.height, c.width);
        ASSERT_FALSE(spooler->documents().isEmpty());
        const QByteArray bmp = bmpOf(spooler->documents().last().writes.last());
        const QString path = writeTemp(QStringLiteral("page.bmp"), bmp);
        EXPECT_EQ(decodeWithPython(path).toStdString(), c.expect) << "rotated " << c.rotated;
        // A second opinion on the size where ImageMagick is installed; elsewhere this step is left
        // out and the test still counts.
        if (!QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty()) {
            QProcess id;
            id.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
            ASSERT_TRUE(id.waitForFinished(20000));
            // Takes the first two fields of the expected text, so "295 591 1 0 1 1 1" becomes "295
            // 591".
            const QString wh = QString::fromLatin1(c.expect).section(QLatin1Char(' '), 0, 1);
            EXPECT_EQ(QString::fromLatin1(id.readAllStandardOutput()).trimmed().toStdString(), wh.toStdString());
        }
    }
}

TEST_F(CitizenPrinterTest, HeaderAndFormatVectors)
{
    // The start position is 559 when OffsetY is 0. An offset of -100 lowers it to 0459, and -700
    // would give -141 and is held at 0000. A positive offset leaves it at 0559 and becomes an R
    // line in the page format instead, capped at 9999. A null pointer in one of the last three
    // fields means that nothing is checked there.
    struct Case {
        const char* name;
        std::function<void(TThermalOptions&)> set;
        std::function<void()> env;
        const char* inHeader; // must appear in the header write
        const char* inPage;   // must appear in the page write
        const char* notInPage;
    } cases[] = {
        {"negative OffsetY moves the start", [](TThermalOptions& o) { o.SetOffsetY(-100); }, nullptr, "{STX}O0459{CRLF}", "H25", "\r\nR"},
        {"positive OffsetY is a row offset", [](TThermalOptions& o) { o.SetOffsetY(40); }, nullptr, "{STX}O0559{CRLF}", "{CRLF}R0040{CRLF}", nullptr},
        {"OffsetY below the start is clamped", [](TThermalOptions& o) { o.SetOffsetY(-700); }, nullptr, "{STX}O0000{CRLF}", "H25", nullptr},
        {"huge OffsetY is clamped", [](TThermalOptions& o) { o.SetOffsetY(123456); }, nullptr, "{STX}O0559{CRLF}", "{CRLF}R9999{CRLF}", nullptr},
        {"reflective sensor", [](TThermalOptions& o) { o.SetSensor(tseReflect); }, nullptr, "{STX}r{CRLF}{STX}O0559{CRLF}{STX}V0{CRLF}{STX}{ESC}t1{CRLF}{STX}c0000{CRLF}", nullptr, nullptr},
        {"see-through sensor", [](TThermalOptions& o) { o.SetSensor(tseSeeThrough); }, nullptr, "{STX}e{CRLF}", nullptr, nullptr},
        {"darkness 7", [](TThermalOptions& o) { o.SetDarkness(7); }, nullptr, nullptr, "{CRLF}H07{CRLF}", nullptr},
        {"darkness above 99 is clamped", [](TThermalOptions& o) { o.SetDarkness(123); }, nullptr, nullptr, "{CRLF}H99{CRLF}", nullptr},
        {"negative OffsetX counts as 0", [](TThermalOptions& o) { o.SetOffsetX(-5); }, nullptr, nullptr, "1Y1100000000000Label1", nullptr},
        {"OffsetX", [](TThermalOptions& o) { o.SetOffsetX(12); }, nullptr, nullptr, "1Y1100000000012Label1", nullptr},
        {"long page is clamped", [](TThermalOptions& o) { o.SetPaperMuHeight(2000000); }, nullptr, "{STX}c9999{CRLF}", nullptr, nullptr},
        {"rotated page length from the width", [](TThermalOptions& o) { o.SetRotated(true); o.SetPaperMuWidth(100000); }, nullptr, "{STX}c1000{CRLF}", nullptr, nullptr},
        {"speed 4", [](TThermalOptions& o) { o.SetSpeed(4); }, nullptr, "{STX}SG{CRLF}", "PG{CRLF}pG{CRLF}SG{CRLF}", nullptr},
        {"cutter on", [](TThermalOptions& o) { o.SetCutter(true); o.SetCutFreq(3); }, nullptr, "{STX}V1{CRLF}", "{CRLF}:0003{CRLF}", nullptr},
        {"cutter switch off", [](TThermalOptions& o) { o.SetCutter(true); }, [] {}, "{STX}V0{CRLF}{STX}{ESC}t0{CRLF}", nullptr, ":0"},
        {"cut at the end of the job: pages times copies", [](TThermalOptions& o) { o.SetCutter(true); o.SetCutFreq(16777215); }, nullptr, nullptr, "{CRLF}:0006{CRLF}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spooler->clear();
        // Switched on again for each case, since a case with env turns it off.
        features[featCUTTER] = true;
        // The 3 and the 2 are the pages and copies behind the cut at the end of the job: 3 x 2 = 6
        // gives :0006.
        setPrintRecord(0, 3, 2, 0);
        TThermalOptions o;
        exampleOptions(o);
        c.set(o);
        // What counts is whether env is set, not what it holds: such a case runs with the cutter
        // feature off while its options still ask for a cutter.
        if (c.env)
            features[featCUTTER] = false;
        runJob(o);
        const auto& docs = spooler->documents();
        ASSERT_EQ(docs.size(), 2);
        ASSERT_EQ(docs[1].writes.size(), 2);
        if (c.inHeader) {
            EXPECT_TRUE(docs[1].writes[0].contains(crlf(c.inHeader))) << docs[1].writes[0].toStdString();
        }
        const QByteArray page = docs[1].writes[1];
        // Cuts the write down to the label format. The picture bytes before it can hold any value
        // and could match a short pattern such as ":0" by chance, which would upset the notInPage
        // checks.
        const QByteArray format = page.mid(page.lastIndexOf(crlf("{STX}L{CRLF}")));
        if (c.inPage) {
            EXPECT_TRUE(format.contains(crlf(c.inPage))) << format.toStdString();
        }
        if (c.notInPage) {
            EXPECT_FALSE(format.contains(crlf(c.notInPage))) << format.toStdString();
        }
    }
}

TEST_F(CitizenPrinterTest, SetupBlockLines)
{
    TThermalOptions o;
    o.SetSensor(tseReflect);
    o.SetSensitivity(tsvMedium);
    o.SetCutter(true);
    o.SetCutterAction(QStringLiteral("PARTIAL"));
    o.SetCutPos(130);
    o.SetPaperHPos(7);
    o.SetHShift(-2);
    o.SetDoubleHeat(true);
    // SetupBlock is static, so the text can be checked without opening a printer. The cutter lines
    // depend on roll-back as well as on the cutter; roll-back is not set above, so this comparison
    // also relies on its default being on.
    EXPECT_EQ(CitizenPrinter::SetupBlock(o, true),
              crlf("~!!{CRLF}{STX}{ESC}~A{CRLF}MEDIA SENSOR{TAB}:{TAB}REFLECT{CRLF}REFLECT SENSITIVITY{TAB}:{TAB}MEDIUM{CRLF}"
                   "FUNCTION SELECT{TAB}:{TAB}CUT ON{CRLF}CUTTER ACTION{TAB}:{TAB}PARTIAL{CRLF}"
                   "MACH TEAR POS{TAB}:{TAB}0{TAB}DOTS{CRLF}MACH CUT POS{TAB}:{TAB}130{TAB}DOTS{CRLF}"
                   "REFLECT SENSOR POSITION{TAB}:{TAB}0{TAB}DOTS{CRLF}ADJ REFLECT SENSOR POSITION{TAB}:{TAB}0{TAB}DOTS{CRLF}"
                   "SMALL MEDIA ADJUSTMENT{TAB}:{TAB}ON{CRLF}SMALL MEDIA LENGTH{TAB}:{TAB}5.0{TAB}MM{CRLF}"
                   "PAPER POSITION{TAB}:{TAB}7{CRLF}DOUBLE HEAT{TAB}:{TAB}ON{CRLF}END{CRLF}"));
    o.SetSensor(tseSeeThrough);
    o.SetRollBack(false); // no cutter lines without roll-back
    const QByteArray b = CitizenPrinter::SetupBlock(o, true);
    // The sensor type chooses the name of the sensitivity line too: the same medium setting was
    // REFLECT SENSITIVITY in the block above.
    EXPECT_TRUE(b.contains(crlf("MEDIA SENSOR{TAB}:{TAB}SEE THROUGH{CRLF}SEETHROUGH SENSITIVITY{TAB}:{TAB}MEDIUM{CRLF}")));
    EXPECT_FALSE(b.contains("CUT ON"));
    // With false as the second argument just the frame is left, and none of the options set above
    // appear.
    EXPECT_EQ(CitizenPrinter::SetupBlock(o, false), crlf("~!!{CRLF}{STX}{ESC}~A{CRLF}END{CRLF}"));
}

TEST_F(CitizenPrinterTest, RollBackSkipsAnUnchangedSetupBlock)
{
    TThermalOptions o;
    exampleOptions(o);
    o.SetRollBack(true);
    // The jobs stay in the queue: each wait for the set-up job runs out.
    spooler->setJobStatusAfterEnd(plat::JobPrinting);
    runJob(o);
    ASSERT_EQ(spooler->documents().size(), 2);
    // Two waits of 5000 ms each, because the set-up job never leaves the queue.
    EXPECT_EQ(clock, 10000);
    // Second run, same settings, same port: no block, so no set-up job to
    // wait for, neither the Delay nor "ThermalInitDelay".
    spooler->clear();
    clock = 0;
    runJob(o);
    ASSERT_EQ(spooler->documents().size(), 2);
    // The first document is still opened on the second run but carries no bytes. The number of
    // documents is therefore 2 either way, and it is the writes that show whether a block was
    // sent.
    EXPECT_TRUE(spooler->documents()[0].writes.isEmpty());
    EXPECT_EQ(clock, 0);
    spooler->setJobStatusAfterEnd(0);
    // Roll-back off: the block is sent every run.
    o.SetRollBack(false);
    spooler->clear();
    runJob(o);
    EXPECT_EQ(spooler->documents()[0].writes.size(), 1);
    spooler->clear();
    // Run twice with equal settings, to show that a block equal to the last one is not skipped
    // while roll-back is off.
    runJob(o);
    EXPECT_EQ(spooler->documents()[0].writes.size(), 1);
}

TEST_F(CitizenPrinterTest, FailedSetupWriteIsSentAgain)
{
    TThermalOptions o;
    exampleOptions(o);
    o.SetRollBack(true);
    // A limit of 0 lets not even the first write through, and that is the set-up block; -1 further
    // down lifts the limit.
    spooler->setFailWriteAfter(0);
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    ASSERT_TRUE(p);
    EXPECT_FALSE(static_cast<CitizenPrinter*>(p.get())->SetupSentOk());
    // With roll-back on, a remembered block suppresses the next one. A block that failed must not
    // be remembered, or the printer would go on without its settings.
    EXPECT_TRUE(LastSetupSent.isEmpty());
    // The failed printer is destroyed before the spooler is repaired and cleared, so nothing it
    // does while closing can count towards the second run.
    p.reset();
    spooler->setFailWriteAfter(-1);
    spooler->clear();
    runJob(o);
    EXPECT_EQ(spooler->documents()[0].writes.size(), 1);
}

TEST_F(CitizenPrinterTest, FailuresReachTheCaller)
{
    TThermalOptions o;
    exampleOptions(o);
    // A failed page write: Render answers false.
    {
        spooler->clear();
        auto p = ThermalPrinter::CreatePrinter(o, true, false);
        p->SetSize(100, 100);
        ASSERT_TRUE(p->BeginDoc());
        // The set-up block and the header are the first two writes, so the page is the third and
        // the first to fail.
        spooler->setFailWriteAfter(2);
        EXPECT_FALSE(p->Render());
        spooler->setFailWriteAfter(-1);
    }
    // A job that never started: no page is sent and Render says so.
    {
        messages.clear();
        spooler->clear();
        spooler->setFailStartDoc(true);
        auto p = ThermalPrinter::CreatePrinter(o, true, false);
        p->SetSize(100, 100);
        EXPECT_FALSE(p->BeginDoc());
        // The calls go on after the failed start on purpose: Render and EndPage must each answer
        // false by themselves, and no document may appear.
        EXPECT_FALSE(p->Render());
        EXPECT_FALSE(p->EndPage());
        EXPECT_TRUE(spooler->documents().isEmpty());
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Unable to start a new print job")));
        spooler->setFailStartDoc(false);
    }
    // A missing spooler printer: nothing opens, silently until the page ends.
    {
        messages.clear();
        auto only = std::make_shared<plat::CaptureSpooler>();
        only->addPrinter(QStringLiteral("Another"));
        // From here on the driver sees a spooler that does not know the port in the options. The
        // default is not put back in this test, so this block has to stay the last one.
        plat::setDefaultSpooler(only);
        auto p = ThermalPrinter::CreatePrinter(o, true, true);
        EXPECT_EQ(p->Handle(), 0u);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(p->Render());
        EXPECT_FALSE(p->EndPage());
        // Neither opening nor Render reports anything, so the one message comes from EndPage.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Error at End of Page")));
    }
}

TEST_F(CitizenPrinterTest, PrintToFileWritesNoSetupBlockAndDoesNotWait)
{
    const QString out = qvtest::sandboxDir() + QStringLiteral("/label.prn");
    TThermalOptions o;
    exampleOptions(o);
    o.Port = out;
    runJob(o);
    EXPECT_TRUE(spooler->documents().isEmpty());
    EXPECT_EQ(clock, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file begins with the page header; at a spooler port the set-up block would have come
    // first.
    EXPECT_TRUE(bytes.startsWith(crlf("{STX}{ESC}G0{CRLF}"))) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.endsWith(crlf("Label1{CRLF}E{CRLF}")));
    // USB and LPT ports never print to a file, even with the switch on.
    for (const char* port : {"LPT1:", "USB002", "usb003"}) {
        spooler->clear();
        o.Port = QString::fromLatin1(port);
        auto p = ThermalPrinter::CreatePrinter(o, true, false);
        EXPECT_FALSE(p->PrintToFile()) << port;
        // CreatePrinter alone opens both the set-up job and the print job, so two documents exist
        // before any BeginDoc.
        EXPECT_EQ(spooler->documents().size(), 2) << port;
    }
    // With the switch off a file name is a spooler port as well.
    features[featPRINTTOFILE] = false;
    o.Port = out;
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    EXPECT_FALSE(p->PrintToFile());
}

// The old file is replaced only by a run that was written whole; a re-open
// carries on after what the file holds.
TEST_F(CitizenPrinterTest, PrintToFileKeepsTheOldFileUntilTheRunIsWritten)
{
    const QString out = qvtest::sandboxDir() + QStringLiteral("/kept.prn");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OLD CONTENT");
    }
    // Opens the file anew on each call, to see what is on disk at that moment. The text
    // "(missing)" keeps an absent file apart from an empty one.
    auto readOut = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    TThermalOptions o;
    exampleOptions(o);
    o.Port = out;
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    ASSERT_TRUE(p->PrintToFile());
    ASSERT_NE(p->Handle(), 0u);
    // Print answers the number of bytes written. BeginDoc is left out, so no header comes before
    // this text in the file.
    EXPECT_EQ(p->Print("FIRST"), 5);
    EXPECT_EQ(readOut(), "OLD CONTENT") << "nothing replaced while the run is going";
    EXPECT_TRUE(p->Close());
    EXPECT_EQ(readOut(), "FIRST");

    // The re-open must add to the 5 bytes already there, yet the file on disk again stays as it
    // was until the printer is closed: FIRST, then FIRSTSECOND.
    ASSERT_NE(p->DoOpenPrinter(true, false, true), 0u);
    EXPECT_EQ(p->Print("SECOND"), 6);
    EXPECT_EQ(readOut(), "FIRST");
    p->DoClosePrinter();
    EXPECT_EQ(readOut(), "FIRSTSECOND");
    // The pattern also finds names with something added after kept.prn, and hidden files, which is
    // how a leftover temporary file would show up.
    EXPECT_EQ(QDir(qvtest::sandboxDir()).entryList({QStringLiteral("kept.prn*")}, QDir::Files | QDir::Hidden),
              QStringList{"kept.prn"})
        << "no temporary file is left";
}

TEST_F(CitizenPrinterTest, EndOfRunFeed)
{
    struct Case {
        bool rotated, feed;
        const char* last; // last write of the run, or nullptr when the page is last
    } cases[] = {
        {false, false, nullptr},
        {false, true, "{STX}F{CRLF}"},
        {true, true, "{STX}F{CRLF}{STX}c0000{CRLF}{STX}r{CRLF}"},
    };
    for (const Case& c : cases) {
        spooler->clear();
        TThermalOptions o;
        exampleOptions(o);
        o.SetRotated(c.rotated);
        o.SetFeed(c.feed);
        runJob(o, 1, 200, 200);
        // The feed is a write of its own after the page. Without it the last write is the page
        // itself, which ends with the E line. A rotated run with feed also sends c0000 and r in
        // that same write.
        const QByteArray last = spooler->documents().last().writes.last();
        if (c.last) {
            EXPECT_EQ(last, crlf(c.last));
        } else {
            EXPECT_TRUE(last.endsWith(crlf("E{CRLF}")));
        }
    }
}

TEST_F(CitizenPrinterTest, DriverClassesAndPageSize)
{
    TThermalOptions o;
    o.Port.clear(); // no port: nothing is sent
    o.SetDevice(tptPaxar);
    // The Paxar device has no driver here, so the factory gives a null pointer.
    EXPECT_FALSE(ThermalPrinter::CreatePrinter(o, true, false));
    o.SetDevice(tptCitizen200);
    auto p200 = ThermalPrinter::CreatePrinter(o, true, false);
    ASSERT_TRUE(p200);
    EXPECT_EQ(p200->DPI(), 200);
    o.SetDevice(tptCitizen300);
    auto p = ThermalPrinter::CreatePrinter(o, false, false);
    EXPECT_EQ(p->DPI(), 300);
    EXPECT_TRUE(spooler->allBytes().isEmpty());
    p->SetSize(2000, 1500);
    EXPECT_EQ(p->Height(), 2000);
    // The width is limited to 1220 dots while the height stays free, so 1500 is cut and 2000 is
    // kept.
    EXPECT_EQ(p->Width(), 1220);
    o.SetRotated(true);
    // The limit follows the rotation, so the new options must reach the printer before SetSize.
    // Now the height is the limited side: 2000 becomes 1220 and the width of 1500 is kept.
    p->SetThermOpts(o);
    p->SetSize(2000, 1500);
    EXPECT_EQ(p->Height(), 1220);
    EXPECT_EQ(p->Width(), 1500);
    EXPECT_FALSE(p->Close()); // inactive: nothing changes
}

TEST_F(CitizenPrinterTest, JobStatusAndWaits)
{
    TThermalOptions o;
    exampleOptions(o);
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    const int32_t job = p->DocInfo().JobId;
    ASSERT_GT(job, 0);
    // A job with status 0 has not started yet and counts as active, and so does one held up by
    // missing paper. A job that is printing counts just when the caller asks for it with
    // inclPrinting.
    struct Case {
        uint32_t status;
        bool inclPrinting, active;
    } cases[] = {
        {0, false, true},
        {plat::JobSpooling, false, true},
        {plat::JobPaperOut, false, true},
        {plat::JobPrinting, false, false},
        {plat::JobPrinting, true, true},
        {plat::JobPrinted | plat::JobComplete, true, false},
    };
    for (const Case& c : cases) {
        spooler->setJobStatus(job, c.status);
        EXPECT_EQ(p->PrintJobActive(c.inclPrinting), c.active) << c.status;
    }
    // A job that stays active runs the wait out; one that clears ends it.
    spooler->setJobStatus(job, 0);
    clock = 0;
    // True means that the wait ended without the job clearing, false that the job has gone.
    EXPECT_TRUE(p->WaitForPrinter(1000, true));
    EXPECT_GE(clock, 1000);
    spooler->finishJob(job);
    clock = 0;
    EXPECT_FALSE(p->WaitForPrinter(1000, true));
    EXPECT_LT(clock, 100);
    // An abort ends any wait at once.
    PrintAbort = true;
    clock = 0;
    // The job is already finished at this point, so true comes from the abort alone. Callers
    // cannot take it as proof that a job is still in the queue.
    EXPECT_TRUE(p->WaitForPrinter(5000, false));
    EXPECT_EQ(clock, 0);
    // PrintAbort is global and would cut short the waits of whatever runs next.
    PrintAbort = false;
}

TEST_F(CitizenPrinterTest, DeleteJobsCancelsOnlyOwnJobs)
{
    TThermalOptions o;
    exampleOptions(o);
    // Keeps the driver's jobs in the queue after they end, so that DeleteJobs has something to
    // cancel.
    spooler->setJobStatusAfterEnd(plat::JobPrinting);
    const int32_t foreign = spooler->addForeignJob(QStringLiteral("Orlenby_KVR-3"), QStringLiteral("someone else"));
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    const int32_t own = p->DocInfo().JobId;
    EXPECT_TRUE(p->DeleteJobs());
    EXPECT_TRUE(spooler->cancelled().contains(own));
    EXPECT_FALSE(spooler->cancelled().contains(foreign));
    // The spooler itself refuses to cancel the foreign job, apart from the driver leaving it
    // alone.
    EXPECT_FALSE(spooler->cancelJob(QStringLiteral("Orlenby_KVR-3"), foreign));
}

TEST_F(CitizenPrinterTest, NoRfidStockIsNotASuccess)
{
    TThermalOptions o;
    exampleOptions(o);
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    // Without RFID, or without a mounted tag, there is nothing to count.
    EXPECT_TRUE(p->UseRFIDMaterial());
    features[featRFID] = true;
    EXPECT_TRUE(p->UseRFIDMaterial());
    // A print run without RFID stock must not be stopped by the stock count.
    EXPECT_FALSE(PrintAbort);
}

TEST_F(CitizenPrinterTest, BitmapSwitchPreviewsThePicture)
{
    features[featBITMAP] = true;
    QString caption;
    QByteArray shown;
    QString file;
    // The picture has to be read inside the hook, because the driver removes the file afterwards,
    // as the check below confirms.
    PrintServices().PreviewPage = [&](const QString& f, const QString& c) {
        file = f;
        caption = c;
        QFile in(f);
        if (in.open(QIODevice::ReadOnly))
            shown = in.readAll();
    };
    TThermalOptions o;
    exampleOptions(o);
    runJob(o, 1, 100, 100);
    EXPECT_EQ(caption, QStringLiteral("Ready to print to USB001"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("xx.bmp")));
    EXPECT_FALSE(QFile::exists(file)); // removed again
    // The preview must be byte for byte the picture that was sent, not a separate rendering of the
    // page.
    EXPECT_EQ(shown, bmpOf(spooler->documents().last().writes.last()));
}
