// The raw spooler against a real, private CUPS server started here: its own
// configuration folder, a socket in that folder only (no network port) and
// a raw queue whose device is a file.
#include "CupsTestSupport.h"
#include "PrintTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/spooler/CupsSpooler.h"
#include "printing/CitizenPrinter.h"
#include "printing/ThermalPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

// This has to equal kCupsTestQueue, the queue that PrivateCups::start() creates. The paused-queue
// test also spells the name out in the prompt it expects.
const QString kQueue = QStringLiteral("QvTest");

PrivateCups* g_cups = nullptr;
// Filled by start() when the server cannot run, and read again by SetUp() to give the reason.
QString g_why;

} // namespace

// One server serves the whole suite, while each test gets its own CupsSpooler on that server's
// socket. Queue state therefore carries over from test to test: a test that stops the queue or
// leaves jobs in it has to cancel them and enable the queue again before it ends.
class CupsSpoolerTest : public PrintingTest {
public:
    static void SetUpTestSuite()
    {
        g_cups = new PrivateCups;
        // A failed start can leave cupsd running, so it is stopped here too. The null pointer is
        // what tells SetUp() that there is no server.
        if (!g_cups->start(g_why)) {
            g_cups->stop();
            delete g_cups;
            g_cups = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (g_cups) {
            // The server goes down first, because deleting the object also removes the temporary
            // folder that cupsd works in.
            g_cups->stop();
            delete g_cups;
            g_cups = nullptr;
        }
    }

protected:
    void SetUp() override
    {
        // Everything below dereferences g_cups, so this line has to leave the method when the
        // server is missing.
        if (!g_cups)
            QV_SKIP_UNLESS_CI("private cupsd cannot run here: " << g_why.toStdString());
        PrintingTest::SetUp();
        cups = std::make_shared<plat::CupsSpooler>(g_cups->socket);
        // The tests ask this same object about jobs and errors, so it must be the default spooler
        // before a test creates a printer.
        plat::setDefaultSpooler(cups);
        ThermalPrinter::SetSpoolerPrinterName(kQueue);
        // The capture backend appends to its file, so without this a test would also read the
        // bytes of earlier tests.
        QFile::remove(g_cups->output);
    }

    // Waits (bounded) until the queue has no active job left.
    bool drained(int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // A failed query gives no value and counts as not drained, so an error can only end in
            // a timeout, not in a false success. The queue is asked again every 50 ms.
            const auto jobs = cups->jobs(kQueue, 100);
            if (jobs && jobs->isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    std::shared_ptr<plat::CupsSpooler> cups;
};

TEST_F(CupsSpoolerTest, WorkedExampleReachesTheDeviceByteForByte)
{
    TThermalOptions o;
    o.SetDevice(tptCitizen300);
    o.SetRollBack(false);
    o.SetPaperMuHeight(50000);
    o.SetPaperMuWidth(25000);
    o.Port = QStringLiteral("USB001");
    o.JobName = QStringLiteral("Labels");
    {
        auto p = ThermalPrinter::CreatePrinter(o, true, true);
        ASSERT_TRUE(p);
        ASSERT_NE(p->Handle(), 0u) << messages.join(QLatin1Char('\n')).toStdString();
        // The size agrees with the paper set above if that is taken as micrometres at 300 dots per
        // inch: 50000 / 25400 * 300 = 590.6, rounded to 591, and 25000 gives 295.3, rounded to
        // 295.
        p->SetSize(591, 295);
        ASSERT_TRUE(p->BeginDoc());
        p->Image().Assign(testPage(p->Width(), p->Height()));
        ASSERT_TRUE(p->Render());
        ASSERT_TRUE(p->EndPage());
        ASSERT_TRUE(p->EndDoc());
    }
    // EndDoc() only hands the job to the queue. The file is complete once the backend has
    // finished, so reading it before the queue is empty could give a part of it.
    ASSERT_TRUE(drained()) << g_cups->readLog().toStdString();
    QFile out(g_cups->output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << g_cups->readLog().toStdString();
    QFile golden(QStringLiteral(QV_FIXTURES_DIR "/printing/document1.dpl"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), golden.readAll());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CupsSpoolerTest, JobStatesAndCancellingOwnJobsOnly)
{
    // A stopped queue keeps its jobs waiting.
    ASSERT_TRUE(g_cups->run(g_cups->cupsdisable, {kQueue}));
    const QString foreignFile = g_cups->dir->path() + QStringLiteral("/foreign.txt");
    PrivateCups::write(foreignFile, "someone else's job");
    QString out;
    // The lp command submits from another process, so the job is in the same queue but is not one
    // that the spooler object counts as its own.
    ASSERT_TRUE(g_cups->run(g_cups->lp, {QStringLiteral("-d"), kQueue, QStringLiteral("-o"), QStringLiteral("raw"), foreignFile}, &out))
        << out.toStdString();

    TThermalOptions o;
    o.SetRollBack(false);
    o.Port = QStringLiteral("USB001");
    o.JobName = QStringLiteral("Held run");
    auto p = ThermalPrinter::CreatePrinter(o, true, false);
    ASSERT_TRUE(p);
    // The job number is already there before BeginDoc(), so creating the printer is what opens the
    // job.
    const int32_t job = p->DocInfo().JobId;
    ASSERT_GT(job, 0);
    // While we still write, the job is spooling; once ended it waits (status 0).
    ASSERT_TRUE(p->BeginDoc());
    EXPECT_TRUE(p->PrintJobActive(false));
    ASSERT_TRUE(p->EndDoc()) << cups->lastError().toStdString();
    const auto jobs = cups->jobs(kQueue, 100);
    ASSERT_TRUE(jobs.has_value());
    // Zero means not found. Job numbers are positive, so the check after the loop fails if the job
    // sent by lp is missing from the list.
    int32_t foreign = 0;
    bool ownListed = false;
    for (const plat::SpoolJob& j : *jobs) {
        if (j.id == job) {
            ownListed = true;
            EXPECT_EQ(j.status, 0u);
        } else if (!cups->ownsJob(j.id)) {
            foreign = j.id;
        }
    }
    EXPECT_TRUE(ownListed);
    ASSERT_GT(foreign, 0);

    // A job sent by someone else must be refused, even though it is in the same queue and this
    // server asks for no login.
    EXPECT_FALSE(cups->cancelJob(kQueue, foreign));
    p->DoOpenPrinter(false, false, false);
    EXPECT_TRUE(p->DeleteJobs());
    const auto after = cups->jobs(kQueue, 100);
    ASSERT_TRUE(after.has_value());
    QList<int32_t> ids;
    for (const plat::SpoolJob& j : *after)
        ids << j.id;
    // Both halves matter: the foreign job has to survive DeleteJobs(), and no job of our own may
    // be left. Checking only the second would also pass if the whole queue had been emptied.
    EXPECT_TRUE(ids.contains(foreign));
    for (const plat::SpoolJob& j : *after)
        EXPECT_FALSE(cups->ownsJob(j.id)) << "own job " << j.id << " still queued";

    // Cancel first, then enable. The other way round, the waiting foreign job would start to print
    // into the capture file.
    g_cups->run(QStandardPaths::findExecutable(QStringLiteral("cancel")), {QStringLiteral("-a"), kQueue});
    g_cups->run(QStandardPaths::findExecutable(QStringLiteral("cupsenable"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}), {kQueue});
}

TEST_F(CupsSpoolerTest, UnchangedSetupWithRollBackIsQuiet)
{
    TThermalOptions o;
    o.Port = QStringLiteral("USB001");
    // Roll back is left at its default here, unlike in the tests that turn it off. Each pass makes
    // a new printer from the same options, so the second one has to find out that the set-up has
    // already been sent.
    for (int run = 0; run < 2; ++run) {
        auto p = ThermalPrinter::CreatePrinter(o, true, true);
        ASSERT_TRUE(p);
        p->SetSize(100, 100);
        ASSERT_TRUE(p->BeginDoc());
        ASSERT_TRUE(p->Render());
        ASSERT_TRUE(p->EndDoc());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // Both runs must have reached the file before the marker is counted, or a second block still
    // in the queue would be missed.
    ASSERT_TRUE(drained());
    QFile out(g_cups->output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll().count("~!!"), 1); // the block went out once
}

TEST_F(CupsSpoolerTest, MissingQueueOpensNothing)
{
    EXPECT_FALSE(cups->printerExists(QStringLiteral("NoSuchQueue")));
    EXPECT_TRUE(cups->printerExists(kQueue));
    ThermalPrinter::SetSpoolerPrinterName(QStringLiteral("NoSuchQueue"));
    TThermalOptions o;
    // A missing queue still gives a printer object; a handle of 0 is the sign that nothing was
    // opened. In the same way startDoc() answers 0, which is no valid job number, and leaves its
    // reason in lastError().
    auto p = ThermalPrinter::CreatePrinter(o, true, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Handle(), 0u);
    EXPECT_EQ(cups->startDoc(QStringLiteral("NoSuchQueue"), QStringLiteral("x")), 0);
    EXPECT_FALSE(cups->lastError().isEmpty());
}

// A paused (stopped) queue is told before anything is sent. Declined, no
// job is left in it; printed anyway, the run sends its jobs to wait there
// without waiting itself for a set-up job that cannot leave the queue.
TEST_F(CupsSpoolerTest, APausedQueueIsToldBeforeAnythingIsSent)
{
    EXPECT_FALSE(cups->queuePaused(kQueue));
    // An unknown queue also answers false, so false does not prove that the queue exists.
    EXPECT_FALSE(cups->queuePaused(QStringLiteral("NoSuchQueue")));
    ASSERT_TRUE(g_cups->disable(kQueue));
    EXPECT_TRUE(cups->queuePaused(kQueue));
    settings[QStringLiteral("printers/thermalinitdelay")] = QStringLiteral("5000");
    // The declined pass goes first and must leave the queue empty. That is why the second pass can
    // expect exactly two jobs.
    for (const bool printAnyway : {false, true}) {
        SCOPED_TRACE(printAnyway ? "printed anyway" : "declined");
        QStringList asked;
        // Stands in for the user: it keeps the text of each question and gives this pass's answer.
        // The header is put before the prompt, so one comparison covers both.
        PrintServices().ConfirmCustom = [&](const QString& prompt, const QString& header, const QString&,
                                            const QString&, int, const QString&, int) {
            asked << header + QStringLiteral(": ") + prompt;
            return printAnyway;
        };
        TThermalOptions o;
        o.SetRollBack(false);
        o.SetDelay(10000);
        o.Port = QStringLiteral("USB001");
        o.JobName = QStringLiteral("Paused run");
        const int64_t start = clock;
        auto p = ThermalPrinter::CreatePrinter(o, true, true);
        ASSERT_TRUE(p);
        // One question per run: asking again for the page after the set-up job would make this 2.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Printer queue paused: The printer queue \"QvTest\" is paused")))
            << asked.first().toStdString();
        if (!printAnyway) {
            EXPECT_EQ(p->Handle(), 0u);
            const auto jobs = cups->jobs(kQueue, 100);
            ASSERT_TRUE(jobs.has_value());
            EXPECT_TRUE(jobs->isEmpty()) << jobs->size() << " jobs left in the queue";
            continue;
        }
        ASSERT_NE(p->Handle(), 0u);
        p->SetSize(100, 100);
        ASSERT_TRUE(p->BeginDoc());
        ASSERT_TRUE(p->Render());
        ASSERT_TRUE(p->EndDoc());
        // The limit is the value stored under printers/thermalinitdelay above, so a run that let
        // that much pass on the fixture's clock would fail here.
        EXPECT_LT(clock - start, 5000) << "waited for a job to leave a paused queue";
        const auto jobs = cups->jobs(kQueue, 100);
        ASSERT_TRUE(jobs.has_value());
        EXPECT_EQ(jobs->size(), 2) << "the set-up and the page wait in the queue";
    }
    // The two waiting jobs are cancelled before the queue is enabled, so they do not print into
    // the capture file. The last check makes sure that the next test finds a running queue.
    g_cups->run(QStandardPaths::findExecutable(QStringLiteral("cancel")), {QStringLiteral("-a"), kQueue});
    g_cups->run(QStandardPaths::findExecutable(QStringLiteral("cupsenable"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}), {kQueue});
    EXPECT_FALSE(cups->queuePaused(kQueue));
}
