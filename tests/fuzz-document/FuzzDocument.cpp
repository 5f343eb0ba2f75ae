// Feeds the job, template and counter loaders damaged files: the content of a
// good file cut at every byte, bytes flipped at random and lengths forged.
// Every load that answers false must have said why and left the open job as
// it was (its records, pictures, GS1 data and altered flag); one that answers
// true must leave a job that saves again. Runs under the sanitizers; the
// first argument is the number of random rounds per file kind, a fixed seed
// keeps failures reproducible (the second argument changes it).
#include "SampleJob.h"
#include "barcodes/BarCodes.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/Fieldobj.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobLoadHost.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListEditHost.h"
#include "document/TmpSet.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/FileUtil.h"
#include "foundation/FoundationClasses.h"
#include "foundation/ProductInfo.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

// One generator serves all kinds of file, so a failure repeats only with the same seed and the
// same number of rounds: every draw shifts those after it.
std::mt19937 rng;
// Gives 0 to n - 1. n must be at least 1, since the distribution needs a range that is not empty.
int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); }

// Never reset; feed compares the count before and after a load.
int g_shown = 0;
int g_failures = 0;

// Counts what the loaders tell the user (the windows would show each).
class CountingHosts final : public IJobLoadHost, public IListEditHost, public IErrorLogHost {
public:
    void GraphicsNotLoaded(const TUserMessage& m) override { count(m); }
    void JobFromNewerVersion(const TUserMessage& m) override { count(m); }
    void JobNotReadable(const TUserMessage& m) override { count(m); }
    void MultiListBuildsConverted(const TUserMessage& m) override { count(m); }
    void CounterNotLoaded(const TUserMessage& m) override { count(m); }
    void TemplateNotLoaded(const TUserMessage& m) override { count(m); }
    void TemplateNotSaved(const TUserMessage& m) override { count(m); }
    void FineTuneNotLoaded(const TUserMessage& m) override { count(m); }
    void ListNameTaken(const TUserMessage& m) override { count(m); }
    void IndexOutOfRange(const TUserMessage& m) override { count(m); }
    void ShowLoggedError(const TUserMessage& m) override { count(m); }
    void LogFileFailed(const TUserMessage& m) override { count(m); }
    void DumpFileFailed(const TUserMessage& m) override { count(m); }
    // A profile is no explanation of a failed load, so it is not counted.
    void ShowProfile(const TUserMessage&) override {}

private:
    static void count(const TUserMessage& m)
    {
        // A blank prompt tells the user nothing and does not count as a reason.
        if (!m.Prompt.trimmed().isEmpty())
            ++g_shown;
    }
};

// The detail is the cut position or the round number, which tells where to look when the run is
// repeated. Failures are counted, not fatal, so one run reports them all.
void fail(const char* what, const char* kind, qsizetype detail)
{
    std::fprintf(stderr, "FAIL %s: %s (%lld)\n", kind, what, static_cast<long long>(detail));
    ++g_failures;
}

// The damage is done before the content is saved with the key, so the container itself is well
// formed and the loaders get as far as the damaged content.
void writeContainer(const QString& path, const QByteArray& content)
{
    TLockedStream s;
    s.write(content);
    s.SaveToFile(path, DataFileKey());
}

QByteArray contentOf(const QString& path)
{
    TLockedStream s;
    s.LoadFromFile(path, DataFileKey());
    return s.Content();
}

// What a failed load must not change, part by part.
QByteArray snapshot(TJobSet& j)
{
    // The order of the parts matches the list of names in feed, which is indexed by part number.
    const QByteArray parts[] = {plat::WriteComponent(*j.JobInfo),     plat::WriteComponent(*j.TemplateSet),
                                plat::WriteComponent(*j.CounterSet),  plat::WriteComponent(*j.Labelset),
                                plat::WriteComponent(*j.GraphicPool), GS1JobCollection().toJson().toUtf8(),
                                j.GetAltered() ? "altered" : "saved"};
    QByteArray out;
    // Each part is preceded by its length, as in "5:saved", so the parts can be told apart
    // whatever bytes they hold.
    for (const QByteArray& p : parts)
        out += QByteArray::number(p.size()) + ':' + p;
    return out;
}

// Which part of two snapshots differs first (for the report).
int differingPart(const QByteArray& a, const QByteArray& b)
{
    qsizetype pa = 0, pb = 0;
    for (int part = 0;; ++part) {
        const qsizetype ca = a.indexOf(':', pa), cb = b.indexOf(':', pb);
        // No further colon means that the parts have run out; for two equal snapshots of seven
        // parts this returns 7.
        if (ca < 0 || cb < 0)
            return part;
        // The digits up to the colon give the length of the part behind it.
        const qsizetype na = a.mid(pa, ca - pa).toLongLong(), nb = b.mid(pb, cb - pb).toLongLong();
        if (a.mid(ca + 1, na) != b.mid(cb + 1, nb))
            return part;
        pa = ca + 1 + na;
        pb = cb + 1 + nb;
    }
}

QByteArray mutate(QByteArray b)
{
    const int rounds = 1 + pick(3);
    // Removing bytes can empty the content, and there would then be no position left to pick.
    for (int r = 0; r < rounds && !b.isEmpty(); ++r) {
        const int n = int(b.size());
        const int at = pick(n);
        switch (pick(5)) {
        case 0: b[at] = char(pick(256)); break;
        // Flips a single bit.
        case 1: b[at] = char(uint8_t(b[at]) ^ (1u << pick(8))); break;
        case 2: b[at] = char(0xFF); break; // a short string or type byte at its largest
        case 3: // a 32-bit length forged to huge or negative
            // Fewer than four bytes from the end, this round changes nothing.
            if (at + 4 <= n) {
                // Either the largest positive int32 or, read as signed, a value close to the most
                // negative one.
                const uint32_t v = pick(2) ? 0x7FFFFFFFu : 0x80000000u + uint32_t(pick(1000));
                for (int i = 0; i < 4; ++i)
                    b[at + i] = char((v >> (8 * i)) & 0xFF);
            }
            break;
        // A removal that reaches past the end just cuts the content short there.
        case 4: b.remove(at, 1 + pick(8)); break;
        }
    }
    return b;
}

// One kind of file: how to load it and what it must leave alone.
struct Kind {
    const char* name;
    QString file;
    QByteArray good;
    std::function<bool()> load;
    std::function<QByteArray()> state;
    std::function<void()> restore;
};

// Writes one damaged file, loads it and checks the outcome. The file is written before the
// snapshot, so the comparison covers the load alone.
void feed(Kind& k, const QByteArray& content, qsizetype detail)
{
    writeContainer(k.file, content);
    const QByteArray before = k.state();
    const int shownBefore = g_shown;
    bool ok = false;
    try {
        ok = k.load();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "  escaped: %s\n", e.what());
        fail("an error escaped the loader", k.name, detail);
        // An exception may have left the job half loaded, so the good one is brought back before
        // the next file.
        k.restore();
        return;
    }
    if (!ok) {
        if (g_shown == shownBefore)
            fail("false without a message", k.name, detail);
        if (const QByteArray after = k.state(); after != before) {
            static const char* names[] = {"job information", "template", "counters", "labels", "pictures", "GS1 data",
                                          "altered flag", "?"};
            // The names follow the order of the parts in snapshot; the limit of 7 leads to "?".
            std::fprintf(stderr, "  changed: %s\n", names[std::min(differingPart(before, after), 7)]);
            fail("a failed load changed the open job", k.name, detail);
        }
        // No reload is needed here: the job should be untouched, and the next call takes a new
        // snapshot in any case.
        return;
    }
    // A successful load has replaced the open job or part of it, so the good one is loaded again.
    k.restore();
}

void run(Kind& k, int rounds)
{
    // Starts with an empty file and ends one byte short of the whole.
    for (qsizetype cut = 0; cut < k.good.size(); ++cut)
        feed(k, k.good.left(cut), cut);
    for (int i = 0; i < rounds; ++i)
        feed(k, mutate(k.good), i);
    std::fprintf(stderr, "%s: %lld cuts, %d mutations\n", k.name, static_cast<long long>(k.good.size()), rounds);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/qv-fuzz-XXXXXX"));
    const QString root = sandbox.path();
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
        const QString d = root + QLatin1Char('/') + QString::fromLatin1(var);
        QDir().mkpath(d);
        // Set before the application object exists, so that settings and data go to the temporary
        // directory and not to the user's own.
        qputenv(var, d.toLocal8Bit());
    }
    // The platform plugin is chosen when QApplication is constructed, so this has to come first;
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is no number gives 0 rounds, which leaves only the cuts.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    rng.seed(argc > 2 ? unsigned(std::atoi(argv[2])) : 20261217u);

    // The classes are registered before the first component is streamed.
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    ProductInfo().FileVersion = QStringLiteral("6.1.2.30");
    CountingHosts hosts;
    // The hosts live on this function's stack, so they are uninstalled again before the normal
    // end.
    InstallJobLoadHost(&hosts);
    InstallListEditHost(&hosts);
    InstallErrorLogHost(&hosts);

    const QDir dir(root);
    auto* source = new TJobSet(nullptr);
    SetCurrentJob(source);
    FillSampleJob(*source, root);
    const QString goodJob = dir.filePath(QStringLiteral("good.qzj"));
    const QString goodTemplate = dir.filePath(QStringLiteral("good.qzt"));
    const QString counterFile = dir.filePath(QStringLiteral("Build 1.qzc"));
    if (!source->SaveTofile(goodJob) || !source->SaveTemplateSet(goodTemplate) ||
        !source->SaveCounterTofile(counterFile)) {
        std::fprintf(stderr, "cannot write the seed files\n");
        return 1;
    }
    // Read now because the counter kind loads from this same path, and its damaged files overwrite
    // the seed.
    const QByteArray counterContent = contentOf(counterFile);

    // The open job: the good file loaded into the current job.
    auto* open = new TJobSet(nullptr);
    // The new job becomes current before the old one is deleted, so the current job never points
    // at a deleted object.
    SetCurrentJob(open);
    delete source;
    if (!open->LoadFromFile(goodJob, true))
        return 1;
    auto reopen = [&] { open->LoadFromFile(goodJob, true); };

    Kind kinds[] = {
        {"job", dir.filePath(QStringLiteral("damaged.qzj")), contentOf(goodJob),
         [&] {
             const bool ok = open->LoadFromFile(dir.filePath(QStringLiteral("damaged.qzj")), true);
             if (ok) { // what loaded must save again
                 // Saved to memory, so the check leaves no file behind.
                 QBuffer out;
                 out.open(QIODevice::ReadWrite);
                 if (!open->JobToStream(out, false))
                     fail("a loaded job does not save", "job", 0);
             }
             return ok;
         },
         [&] { return snapshot(*open); }, reopen},
        {"template", dir.filePath(QStringLiteral("damaged.qzt")), contentOf(goodTemplate),
         [&] { return open->LoadTemplateSet(dir.filePath(QStringLiteral("damaged.qzt"))); },
         [&] { return snapshot(*open); }, reopen},
        {"counter", counterFile, counterContent, [&] { return open->LoadCounterFromFile(counterFile); },
         [&] { return snapshot(*open); }, reopen},
    };
    for (Kind& k : kinds)
        run(k, rounds);

    // Cleared before the delete for the same reason as above.
    SetCurrentJob(nullptr);
    delete open;
    InstallJobLoadHost(nullptr);
    InstallListEditHost(nullptr);
    InstallErrorLogHost(nullptr);
    // The GS1 data is held outside the job object, so deleting the job does not empty it.
    GS1JobCollection().Clear();
    // Any failure makes the exit code 1, which is what a test runner looks at.
    if (g_failures) {
        std::fprintf(stderr, "%d failures\n", g_failures);
        return 1;
    }
    return 0;
}
