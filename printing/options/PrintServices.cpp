/*
 * Connects printing to the rest of the program through a table of replaceable functions.
 * makeDefaults fills each entry, PrintServices hands out the single table, and callers look
 * entries up at call time, so a replacement takes effect at once. Messages and questions go on to
 * the installed print host.
 */
#include "printing/options/PrintServices.h"

#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "printing/options/PrintHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QThread>

#include <mutex>

std::atomic<bool> PrintBusy{false};
// Atomic because it may be set from a message handler or another thread while the printer's wait
// loops read it.
std::atomic<bool> PrintAbort{false};
std::atomic<bool> PrintCancelled{false};

namespace {

TPrintServices makeDefaults()
{
    TPrintServices s;
    s.HasFeature = [](int n) { return ::HasFeature(n); };
    s.SetFeature = [](int n, bool on) { SetFeatures(TFeatureSet{n}, on ? fmAdd : fmRemove); };
    s.ReadString = [](const QString& key, const QString& name, const QString& def) {
        return ReadRegString(0, key, name, def);
    };
    s.WriteString = [](const QString& key, const QString& name, const QString& value) {
        return WriteRegString(0, key, name, value);
    };
    s.ShowInfo = [](const QString& prompt, const QString& header, const QString& caption) {
        PrintHost().ShowInfo({prompt, header, caption});
    };
    s.ConfirmCustom = [](const QString& prompt, const QString& header, const QString& caption, const QString& ok,
                         int okImage, const QString& cancel, int cancelImage) {
        return PrintHost().ConfirmCustom({prompt, header, caption}, ok, okImage, cancel, cancelImage);
    };
    s.ProcessMessages = [](int ms) {
        // Events can be handled only on the application's own thread; elsewhere, or without an
        // application object, the call just sleeps for the time.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            QElapsedTimer t;
            t.start();
            // The body runs at least once, so 0 milliseconds still handles what is pending. The
            // one-millisecond sleep between passes keeps the wait from using a full processor
            // core.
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
        // The clock must be started exactly once, even when several threads ask together, or
        // time-outs already being measured would shift.
        std::call_once(started, [] { clock.start(); });
        return int64_t(clock.elapsed());
    };
    s.PreviewPage = [](const QString&, const QString&) {};
    s.Dump = [](const QString& caption, const QString& text) { Dumper().Dump(caption, text); };
    s.PrintRecord = [] {
        // Copies the fields, so later changes to the global record do not reach a caller's copy.
        const TPrnRec& r = PrnRec();
        return TPrintRunRecord{r.FirstPage, r.LastPage, r.CollatePrints, r.Value};
    };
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
    // Assigns into the existing table, so references callers already hold stay valid.
    PrintServices() = makeDefaults();
}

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
