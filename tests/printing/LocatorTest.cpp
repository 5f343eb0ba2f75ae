// The thermal printer locator against the private CUPS server: three extra
// raw queues on file devices, the device list a fixture (no USB printers
// here), one queue stopped so that its ping job never clears.
#include "CupsTestSupport.h"
#include "PrintTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/spooler/CupsSpooler.h"
#include "printing/CitizenPrinter.h"
#include "printing/PrinterIDThread.h"
#include "printing/ThermalPrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// The search tests need the silent queue to be tried before the good one; otherwise the good one
// would answer at once and the timeout and purge would not be exercised.
const QString kOther = QStringLiteral("QvA_Other");     // a working queue, not a label printer
const QString kStopped = QStringLiteral("QvB_Stopped"); // a label printer that does not answer
const QString kGood = QStringLiteral("QvC_Good");       // the label printer

// One server is shared by the whole suite. Null means that it could not be set up, and g_locateWhy
// then holds the reason shown when the tests are skipped.
PrivateCups* g_locateCups = nullptr;
QString g_locateWhy;

// The file that stands for a queue's printer. The same path makes the queue's device, the URI in
// the device fixture and the place where the tests look for printed bytes, so all three agree. It
// needs a running server.
QString devicePath(const QString& queue) { return g_locateCups->dir->path() + QStringLiteral("/out/") + queue + QStringLiteral(".prn"); }

// Waits in real time, not on the virtual clock. Events are handled between the checks, so work
// queued for the GUI thread goes on during the wait; false means that the time ran out.
bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

class LocatorTest : public PrintingTest {
public:
    // Each step runs only if the ones before it succeeded. After a failure the half-made server is
    // stopped and the pointer set back to null, which SetUp takes as the sign to skip.
    static void SetUpTestSuite()
    {
        g_locateCups = new PrivateCups;
        bool ok = g_locateCups->start(g_locateWhy);
        for (const QString& q : {kOther, kStopped, kGood})
            ok = ok && g_locateCups->addQueue(q, devicePath(q), &g_locateWhy);
        // A disabled queue still accepts jobs but does not print them, so a ping sent to it stays
        // pending until somebody cancels it.
        ok = ok && g_locateCups->disable(kStopped);
        if (!ok) {
            g_locateCups->stop();
            delete g_locateCups;
            g_locateCups = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (g_locateCups) {
            g_locateCups->stop();
            delete g_locateCups;
            g_locateCups = nullptr;
        }
    }

protected:
    void SetUp() override
    {
        if (!g_locateCups)
            QV_SKIP_UNLESS_CI("private cupsd cannot run here: " << g_locateWhy.toStdString());
        PrintingTest::SetUp();
        cups = std::make_shared<plat::CupsSpooler>(g_locateCups->socket);
        // Code that asks for the default spooler now reaches the private server and not the
        // machine's own queues.
        plat::setDefaultSpooler(cups);
        ThermalPrinter::SetSpoolerPrinterName(kCupsTestQueue);
        // Output of earlier tests is removed, so a file found later proves that this test printed
        // to that queue.
        for (const QString& q : {kOther, kStopped, kGood})
            QFile::remove(devicePath(q));
        ResetLocateHooks();
        LocateHooks().Devices = [] {
            return QList<plat::SpoolDevice>{
                {QStringLiteral("capture:") + devicePath(kOther), QStringLiteral("HP LaserJet 4")},
                {QStringLiteral("capture:") + devicePath(kStopped), QStringLiteral("Citizen CL-S631")},
                {QStringLiteral("capture:") + devicePath(kGood), QStringLiteral("CITIZEN CL-S621")},
            };
        };
        // Virtual milliseconds, with a little real time so the server can
        // finish the answering queue's job meanwhile. The locate thread
        // calls this too.
        PrintServices().ProcessMessages = [this](int ms) {
            // A wait of 100 virtual milliseconds sleeps 25 real ones. onTick runs on whichever
            // thread is waiting, so a test sets it before it starts the search.
            vclock += ms;
            if (onTick)
                onTick(vclock.load());
            QThread::msleep(ulong(ms / 4));
        };
        PrintServices().TickCount = [this] { return vclock.load(); };
    }
    // The search thread is ended first, because its clock and tick callbacks use members of this
    // fixture.
    void TearDown() override
    {
        FreeLocateThread();
        ResetLocateHooks();
        PrintingTest::TearDown();
    }

    std::unique_ptr<ThermalPrinter> driver()
    {
        TThermalOptions o;
        o.Clear(false);
        o.SetDevice(tptCitizen300);
        o.Port.clear();
        return ThermalPrinter::CreatePrinter(o, false, false);
    }

    // Gives -1 when the server cannot be asked, so a failed query is not mistaken for an empty
    // queue.
    int activeJobs(const QString& queue)
    {
        const auto jobs = cups->jobs(queue, 100);
        return jobs ? int(jobs->size()) : -1;
    }

    std::shared_ptr<plat::CupsSpooler> cups;
    std::atomic<int64_t> vclock{0};
    std::function<void(int64_t)> onTick;
};

// The type follows the label printers in the list: the full list gives the 300 type, the third
// device alone the 200 type, and a list without a label printer tptPaxar. Candidate queues are
// those whose device is a label printer, so kOther drops out, though it stays in the full port
// list.
TEST_F(LocatorTest, DevicesGiveTheTypeAndTheCandidateQueues)
{
    const QList<plat::SpoolDevice> devices = LocateHooks().Devices();
    EXPECT_EQ(LocatePrinterType(devices), tptCitizen300);
    EXPECT_EQ(LocatePrinterType({devices[2]}), tptCitizen200);
    EXPECT_EQ(LocatePrinterType({devices[0]}), tptPaxar);
    const auto queues = cups->queues();
    ASSERT_TRUE(queues);
    EXPECT_EQ(CitizenPorts(devices, *queues), (QStringList{kStopped, kGood}));
    features[featPRINTTOFILE] = true;
    EXPECT_EQ(ThermalPortList(), (QStringList{kOther, kStopped, kGood, kCupsTestQueue, QStringLiteral("file:")}));
}

// Here the server itself is asked. It reports the capture backend as a bare scheme with an unknown
// model, which must not pass for a label printer.
TEST_F(LocatorTest, RealDiscoveryListsTheServersDevices)
{
    const auto devices = plat::cupsDevices(g_locateCups->socket, 15);
    ASSERT_TRUE(devices);
    bool capture = false;
    for (const plat::SpoolDevice& d : *devices)
        if (d.uri == QLatin1String("capture")) {
            capture = true;
            EXPECT_EQ(d.makeAndModel, QStringLiteral("Unknown"));
            EXPECT_FALSE(IsCitizenDevice(d));
        }
    EXPECT_TRUE(capture);
}

TEST_F(LocatorTest, FindsTheAnsweringQueueAndPurgesTheSilentOne)
{
    const auto before = cups->queues();
    QStringList statuses;
    auto p = driver();
    ASSERT_TRUE(p);
    p->SetStatus([&](const QString& s) { statuses << s; });
    const QString port = p->Locate(nullptr, QString());
    EXPECT_EQ(port, kGood);
    // The silent candidate got its full six seconds, then its ping was purged.
    EXPECT_GE(vclock.load(), 6000);
    EXPECT_EQ(activeJobs(kStopped), 0);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Trying port 1: ") + kStopped)) << statuses.join('|').toStdString();
    EXPECT_EQ(statuses.last(), QStringLiteral("USB Port identified as ") + kGood);
    EXPECT_EQ(settings.value(QStringLiteral("settings\\options/thermalprintlastiddate")), QString::number(LocateDayNumber()));
    // Locate can return before the server has written the job to the file, so the test waits for
    // all four bytes: 0x01, the hash sign, carriage return and line feed.
    ASSERT_TRUE(waitUntil([] { return PrivateCups::read(devicePath(kGood)).size() == 4; }));
    EXPECT_EQ(PrivateCups::read(devicePath(kGood)), QByteArray("\x01#\r\n"));
    // No queue was added or moved to another device.
    const auto after = cups->queues();
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->size(), after->size());
    for (int i = 0; i < before->size(); ++i) {
        EXPECT_EQ(before->at(i).name, after->at(i).name);
        EXPECT_EQ(before->at(i).deviceUri, after->at(i).deviceUri);
    }
    // The working queue that is not a label printer was never probed, though it answers.
    EXPECT_FALSE(QFile::exists(devicePath(kOther)));
    // A direct job shows that this queue does print. The missing file above therefore means that
    // no probe was sent, not that the queue was broken.
    const int32_t job = cups->startDoc(kOther, QStringLiteral("direct"));
    ASSERT_GT(job, 0);
    ASSERT_TRUE(cups->write(job, "x") && cups->endDoc(job));
    EXPECT_TRUE(waitUntil([] { return PrivateCups::read(devicePath(kOther)) == "x"; }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The second argument of Locate is the port to leave out. With the good queue excluded only the
// silent one remains, so the result is empty, and the status text carries the side 2 mark.
TEST_F(LocatorTest, SecondSearchNeverTriesTheFirstPort)
{
    QStringList statuses;
    auto p = driver();
    ASSERT_TRUE(p);
    p->SetStatus([&](const QString& s) { statuses << s; });
    EXPECT_EQ(p->Locate(nullptr, kGood), QString());
    EXPECT_FALSE(QFile::exists(devicePath(kGood)));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Trying port 1: ") + kStopped + QStringLiteral(" (side 2)")));
    EXPECT_EQ(activeJobs(kStopped), 0);
}

TEST_F(LocatorTest, ThreadReportsThePortToTheMainWindowOnTheGuiThread)
{
    QString mainPort, optionsPort, status;
    bool onGui = true;
    LocateHooks().SetPort = [&](const QString& port) {
        mainPort = port;
        // Once false it stays false, so a single call from the wrong thread is enough to fail the
        // test.
        onGui = onGui && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    LocateHooks().OptionsPort = [&](const QString& port) -> std::optional<int> {
        optionsPort = port;
        return 0;
    };
    LocateHooks().ShowStatus = [&](const QString& text) { status = text; };
    StartLocateThread();
    TPrinterIDThread* t = PrinterIDThread();
    ASSERT_TRUE(t);
    StartLocateThread(); // a running search is left alone
    EXPECT_EQ(PrinterIDThread(), t);
    // The results are read right after this call with no event loop in between, so WaitFor must
    // not return before the hooks have run on the GUI thread.
    t->WaitFor();
    EXPECT_FALSE(LocateThreadRunning());
    EXPECT_EQ(t->PrinterType(), tptCitizen300);
    EXPECT_EQ(mainPort, kGood);
    EXPECT_EQ(optionsPort, kGood);
    EXPECT_TRUE(onGui);
    EXPECT_EQ(status, QStringLiteral("USB Port identified as ") + kGood);
    StartLocateThread(); // a finished one is freed and a new one started
    EXPECT_NE(PrinterIDThread(), nullptr);
    // The new search still holds hooks that refer to locals of this test, so it is ended before
    // they go out of scope.
    FreeLocateThread();
    EXPECT_EQ(PrinterIDThread(), nullptr);
}

// The stop is asked for at 1000 virtual milliseconds and the clock must stay below 1100, far from
// the six seconds a silent port gets. Even then the pending ping has to be removed.
TEST_F(LocatorTest, TerminatingStopsAtTheNextCheck)
{
    QString mainPort, status;
    LocateHooks().SetPort = [&](const QString& port) { mainPort = port; };
    LocateHooks().ShowStatus = [&](const QString& text) { status = text; };
    onTick = [](int64_t now) {
        if (now >= 1000)
            TerminateLocateThread();
    };
    StartLocateThread();
    PrinterIDThread()->WaitFor();
    EXPECT_LT(vclock.load(), 1100);
    EXPECT_EQ(mainPort, QString());
    EXPECT_EQ(status, QStringLiteral("USB port not identified. KVR-3 not found"));
    EXPECT_FALSE(QFile::exists(devicePath(kGood)));
    EXPECT_EQ(activeJobs(kStopped), 0);
}

// The good queue's device is given another model name here. A clock still at 0 shows that the
// search did not wait for any answer.
TEST_F(LocatorTest, NoLabelPrinterMakesNoDriverAndProbesNothing)
{
    LocateHooks().Devices = [] {
        return QList<plat::SpoolDevice>{{QStringLiteral("capture:") + devicePath(kGood), QStringLiteral("HP LaserJet 4")}};
    };
    QString status;
    LocateHooks().ShowStatus = [&](const QString& text) { status = text; };
    StartLocateThread();
    PrinterIDThread()->WaitFor();
    EXPECT_EQ(PrinterIDThread()->PrinterType(), tptPaxar);
    EXPECT_EQ(status, QStringLiteral("USB port not identified. KVR-3 not found"));
    EXPECT_EQ(vclock.load(), 0);
}

// Freeing while the search still runs waits for it: deleting a running
// thread would end the program.
TEST_F(LocatorTest, FreeingARunningSearchWaitsForIt)
{
    // Set by the search thread and polled by the test, hence atomic. The first tick proves that
    // the search is really under way before it is freed.
    std::atomic<bool> started{false};
    onTick = [&](int64_t) { started = true; };
    StartLocateThread();
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    EXPECT_TRUE(LocateThreadRunning());
    FreeLocateThread();
    EXPECT_EQ(PrinterIDThread(), nullptr);
    EXPECT_FALSE(LocateThreadRunning());
    // Less than a silent port's full wait, so freeing also cut the search short and did not merely
    // sit it out.
    EXPECT_LT(vclock.load(), 6000);
}
