/*
 * Keeps one process-wide table of replaceable functions through which printing reaches feature
 * switches, settings, messages, waiting and the clock, filled with working defaults on first use.
 * Switches set through the defaults live outside the table in a mutex-guarded map, so a reset has
 * to clear the map as well as refill the table. The mutex covers the map alone: replace table
 * entries while no other thread is calling them.
 */
#include "printing/PrintServices.h"

#include "foundation/Confirm.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QThread>

#include <mutex>

std::atomic<bool> PrintBusy{false};
std::atomic<bool> PrintAbort{false};
std::atomic<bool> PrintCancelled{false};

namespace {

// Switches on in the maker's default set that printing reads.
bool defaultFeature(int n) { return n == featCUTTER || n == featPRINTTOFILE; }

// Holds just the switches that were set explicitly; a number without an entry falls back to
// defaultFeature. With featCUTTER unset the answer is true, and after SetFeature(featCUTTER,
// false) the stored false wins.
struct Defaults {
    std::mutex mutex;
    QMap<int, bool> features;
};

Defaults& defaults()
{
    static Defaults d;
    return d;
}

TPrintServices makeDefaults()
{
    TPrintServices s;
    s.HasFeature = [](int n) {
        std::lock_guard<std::mutex> lock(defaults().mutex);
        return defaults().features.value(n, defaultFeature(n));
    };
    s.SetFeature = [](int n, bool on) {
        std::lock_guard<std::mutex> lock(defaults().mutex);
        defaults().features[n] = on;
    };
    s.ReadString = [](const QString& key, const QString& name, const QString& def) {
        return ReadRegString(0, key, name, def);
    };
    s.WriteString = [](const QString& key, const QString& name, const QString& value) {
        return WriteRegString(0, key, name, value);
    };
    s.ShowInfo = [](const QString& prompt, const QString& header, const QString& caption) {
        ::ShowInfo(prompt, header, caption);
    };
    // On the application's thread the loop body runs at least once, so 0 ms still handles pending
    // events; the 1 ms sleep keeps an idle wait from spinning. Other threads just sleep.
    s.ProcessMessages = [](int ms) {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            QElapsedTimer t;
            t.start();
            do
                QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
            while (t.elapsed() < ms && (QThread::msleep(1), t.elapsed() < ms));
        } else {
            QThread::msleep(ulong(ms));
        }
    };
    s.TickCount = [] {
        static QElapsedTimer clock;
        static std::once_flag started;
        std::call_once(started, [] { clock.start(); });
        return int64_t(clock.elapsed());
    };
    s.PreviewPage = [](const QString&, const QString&) {};
    s.Dump = [](const QString& caption, const QString& text) { Dumper().Dump(caption, text); };
    s.PrintRecord = [] { return TPrintRunRecord{}; };
    s.SecondPort = [] { return QString(); };
    s.TemplateFileName = [] { return QString(); };
    return s;
}

} // namespace

TPrintServices& PrintServices()
{
    static TPrintServices s = makeDefaults();
    return s;
}

void ResetPrintServices()
{
    {
        std::lock_guard<std::mutex> lock(defaults().mutex);
        defaults().features.clear();
    }
    PrintServices() = makeDefaults();
}

// Removes the first comma only: "1,200" gives 1200, while "1,200,000" becomes "1200,000", fails to
// convert and gives def, as empty text does.
int32_t ReadPrintInteger(const QString& key, const QString& name, int32_t def)
{
    QString text = PrintServices().ReadString(key, name, QString());
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text.remove(comma, 1);
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}
