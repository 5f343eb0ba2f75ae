/*
 * Writes a report when the process gets a fatal signal and hands a leftover report to the next
 * run. Everything the handler needs is prepared in static storage: InstallCrashHandler copies the
 * path there and SetCrashReportText the text. The handler writes these with plain system calls,
 * then raises the signal again under its default action. TakeCrashReport belongs before the next
 * crash, because the handler truncates an existing file.
 */
#include "platform/crash/CrashReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kTextSize = 16384;

// Two buffers: the GUI thread fills the one not in use and then switches,
// so a handler on another thread never reads a half-written text.
struct TReportText {
    char bytes[kTextSize];
    // The bytes carry no terminator, so the length must go with them.
    size_t length;
};
TReportText g_text[2];
std::atomic<int> g_current{0};
char g_path[4096];
std::atomic<bool> g_installed{false};
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];

void put(int fd, const char* text, size_t length)
{
    while (length > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped. An
        // error or a zero result gives up, since nothing could be reported from here.
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void put(int fd, const char* text) { put(fd, text, std::strlen(text)); }

void putNumber(int fd, long long value)
{
    char digits[24];
    int i = sizeof(digits);
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type.
    unsigned long long v = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        // Digits fill the buffer from its end: 11 is stored as '1' at 23, then '1' at 22. The loop
        // stops at index 1 to leave room for a sign.
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 1);
    if (negative)
        digits[--i] = '-';
    put(fd, digits + i, sizeof(digits) - i);
}

const char* signalText(int sig)
{
    switch (sig) {
    case SIGSEGV: return "Access violation (SIGSEGV)";
    case SIGABRT: return "Abnormal program termination (SIGABRT)";
    case SIGBUS: return "Bus error (SIGBUS)";
    case SIGFPE: return "Arithmetic error (SIGFPE)";
    case SIGILL: return "Illegal instruction (SIGILL)";
    default: return "Fatal signal";
    }
}

void onFatalSignal(int sig)
{
    // Only the first fatal signal reports; a second one (the report's own
    // write failing) goes straight to the default action.
    static std::atomic<bool> reporting{false};
    if (!reporting.exchange(true)) {
        const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            put(fd, "exception message: ");
            put(fd, signalText(sig));
            put(fd, "\nsignal: ");
            putNumber(fd, sig);
            put(fd, "\ntime: ");
            putNumber(fd, (long long)::time(nullptr));
            put(fd, "\n");
            const TReportText& t = g_text[g_current.load()];
            put(fd, t.bytes, t.length);
            ::fsync(fd);
            ::close(fd);
        }
    }
    // Without the default action in place, raise would not end the process. SA_NODEFER leaves the
    // signal unblocked inside the handler, so raise acts at once.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

} // namespace

bool InstallCrashHandler(const QString& reportFile)
{
    const QByteArray path = QFile::encodeName(reportFile);
    // Room for the terminator is needed, so 4095 bytes fit and 4096 do not. A refusal comes before
    // any change and leaves an earlier installation working.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(g_path))
        return false;
    // Removing first keeps g_previous from recording this handler as its own predecessor on a
    // second installation.
    RemoveCrashHandler();
    // The path must be complete before the first sigaction, as a signal may arrive right after it.
    std::memcpy(g_path, path.constData(), size_t(path.size()) + 1);
    struct sigaction sa = {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
    return true;
}

void RemoveCrashHandler()
{
    // Makes a repeated call, or one before any installation, do nothing; g_previous holds valid
    // actions only while the flag is set.
    if (!g_installed.exchange(false))
        return;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

void SetCrashReportText(const QByteArray& text)
{
    const int next = 1 - g_current.load();
    TReportText& t = g_text[next];
    t.length = std::min(size_t(text.size()), kTextSize);
    std::memcpy(t.bytes, text.constData(), t.length);
    // Switches only after the copy is complete. With buffer 0 current, the text went to buffer 1
    // and the next call fills 0 again.
    g_current.store(next);
}

QString TakeCrashReport(const QString& reportFile)
{
    const QFileInfo info(reportFile);
    if (!info.isFile())
        return QString();
    // The stamp is the file's last write, so it tells when the crash happened and not when it was
    // found.
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString kept = info.dir().filePath(info.completeBaseName() + QLatin1Char(' ') + stamp + QLatin1Char('.') + info.suffix());
    // A name already taken gets " (2)", then " (3)" and so on, so an earlier report is kept.
    for (int n = 2; QFile::exists(kept); ++n)
        kept = info.dir().filePath(QStringLiteral("%1 %2 (%3).%4").arg(info.completeBaseName(), stamp).arg(n).arg(info.suffix()));
    // When the rename fails the file stays in place and the result is empty; a later call can try
    // again.
    return QFile::rename(reportFile, kept) ? kept : QString();
}

} // namespace plat
