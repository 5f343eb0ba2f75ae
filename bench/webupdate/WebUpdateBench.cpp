// A 64 MiB software update downloaded in 32 KiB chunks from the stand-in
// update service: check values, the per-chunk state saves and the MD5 of
// the whole file included. The peer is curl fetching the very same answer
// from the same server, writing the same file, and md5sum over it after,
// measured in the same run; the target is a throughput ratio ours/curl of
// at least 0.8. And curl | tee FILE | md5sum, which hashes as the answer
// arrives, as ours does: target at least 1. Both sides agree on TLS 1.3
// with TLS_AES_256_GCM_SHA384 with the service and on HTTP/1.1 (the service
// offers no HTTP/2); curl's side also counts starting its processes.
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "tests/webupdate/server/TestUpdateServer.h"
#include "webupdate/ConWebUpdate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr qint64 kSize = 64ll << 20;
const QString kName = QStringLiteral("Setup64.run");

struct Setup {
    QTemporaryDir sandbox;
    QTemporaryDir served;
    qvtest::TestUpdateServer server;
    QString md5;
    QString url;
    bool ok = false;

    Setup()
    {
        for (const char* sub : {"registry", "shared", "user"})
            QDir().mkpath(sandbox.path() + QLatin1Char('/') + QLatin1String(sub));
        qputenv("QV_REGISTRY_DIR", (sandbox.path() + "/registry").toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (sandbox.path() + "/shared").toLocal8Bit());
        qputenv("QV_USER_DIR", (sandbox.path() + "/user").toLocal8Bit());
        plat::RegistryHive::resetAll();
        ResetDataFolderCache();

        // 16 random blocks in a scrambled order: the service computes its
        // check values in Python and remembers them per block.
        QRandomGenerator rng(64);
        QList<QByteArray> blocks;
        for (int i = 0; i < 16; ++i) {
            QByteArray b(32768, Qt::Uninitialized);
            rng.fillRange(reinterpret_cast<quint32*>(b.data()), 8192);
            blocks << b;
        }
        QFile f(served.path() + QLatin1Char('/') + kName);
        QCryptographicHash h(QCryptographicHash::Md5);
        if (!f.open(QIODevice::WriteOnly))
            return;
        for (qint64 n = 0; n < kSize; n += 32768) {
            const QByteArray& b = blocks[rng.bounded(16)];
            f.write(b);
            h.addData(b);
        }
        f.close();
        md5 = QString::fromLatin1(h.result().toHex());
        if (!server.Start(served.path()))
            return;
        // The service answers over TLS only, with the test service's own CA.
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("CAFile"), server.CAFile());
        url = server.Base() + QStringLiteral("SoftwareDownloadFile.php?filename=") + kName
              + QStringLiteral("&currentversion=5.2.0.31&version=Quibrel+Vextane&byteoffset=0&buffersize=32768");
        ok = RunCurl(false) > 0; // the service builds and keeps the answer once
    }

    // curl writing the answer (the chunks with their headers) to a file,
    // then md5sum over it: what ours does in one go.
    double RunCurl(bool toFile = true)
    {
        const QString out = toFile ? sandbox.filePath(QStringLiteral("curl-") + kName) : QStringLiteral("/dev/null");
        if (toFile)
            QFile::remove(out);
        QProcess curl;
        QElapsedTimer t;
        t.start();
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--cacert"),
                                            server.CAFile(), QStringLiteral("-o"), out, url});
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
            return -1;
        if (toFile) {
            QProcess sum;
            sum.start(QStringLiteral("md5sum"), {out});
            if (!sum.waitForFinished(60000) || sum.exitCode() != 0)
                return -1;
        }
        return double(t.nsecsElapsed()) / 1e9;
    }

    // curl | tee FILE | md5sum: the hash taken while the answer arrives,
    // as ours does.
    double RunCurlTee()
    {
        const QString out = sandbox.filePath(QStringLiteral("tee-") + kName);
        QFile::remove(out);
        auto quoted = [](const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''); };
        QProcess shell;
        QElapsedTimer t;
        t.start();
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("set -o pipefail; curl -s -f --cacert %1 %2 | tee %3 | md5sum >/dev/null")
                                               .arg(quoted(server.CAFile()), quoted(url), quoted(out))});
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
            return -1;
        return double(t.nsecsElapsed()) / 1e9;
    }

    double RunOurs()
    {
        TWebUpdate t;
        t.SetServerText(server.Base());
        auto e = TUpdateObject::CreateTyped(0, QStringLiteral("update:%1:%2:5.2.0.31:%3").arg(kSize).arg(md5, kName));
        e->SetIdx(1);
        QFile::remove(e->FullName());
        QElapsedTimer timer;
        timer.start();
        t.SetUpdateObject(*e);
        t.SetURL(t.DownloadAddress(*t.UpdateObject()));
        if (t.DoReadHead() > 200 || !t.DoGetFile())
            return -1;
        return double(timer.nsecsElapsed()) / 1e9;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void run(benchmark::State& state, bool ours, bool tee = false)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("the stand-in update service or curl is not available");
        return;
    }
    for (auto _ : state) {
        const double seconds = ours ? s.RunOurs() : tee ? s.RunCurlTee() : s.RunCurl();
        if (seconds < 0) {
            state.SkipWithError("the download failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_Download_Ours(benchmark::State& state) { run(state, true); }
void BM_Download_Curl(benchmark::State& state) { run(state, false); }
void BM_Download_CurlTeeMd5sum(benchmark::State& state) { run(state, false, true); }
BENCHMARK(BM_Download_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Download_Curl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Download_CurlTeeMd5sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints ours/curl of the median throughputs after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end())
                continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[name] = it->second.value;
            else if (r.run_type != Run::RT_Aggregate)
                single[name] = it->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto rate = [&](const std::string& n) { return median.count(n) ? median[n] : single.count(n) ? single[n] : 0.0; };
        const double o = rate("BM_Download_Ours"), c = rate("BM_Download_Curl");
        const double tee = rate("BM_Download_CurlTeeMd5sum");
        if (o > 0 && c > 0)
            std::printf("\n64 MiB download, throughput ratio ours/curl %.2f (target at least 0.8): "
                        "ours %.0f MiB/s, curl %.0f MiB/s\n",
                        o / c, o / 1048576.0, c / 1048576.0);
        if (o > 0 && tee > 0)
            std::printf("64 MiB download, throughput ratio ours/curl | tee FILE | md5sum %.2f (target at least 1): "
                        "ours %.0f MiB/s, the pipe %.0f MiB/s\n",
                        o / tee, o / 1048576.0, tee / 1048576.0);
    }
    std::map<std::string, double> median, single;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> args{argv[0]};
    static char reps[] = "--benchmark_repetitions=5", interleave[] = "--benchmark_enable_random_interleaving=true",
                aggregates[] = "--benchmark_report_aggregates_only=true";
    for (char* a : {reps, interleave, aggregates})
        args.push_back(a);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
