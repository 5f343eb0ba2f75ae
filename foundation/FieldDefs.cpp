#include "foundation/FieldDefs.h"

#include "foundation/ErrorLogHost.h"
#include "foundation/regutils.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <mutex>

QString GetPropertyPart(const QString& text, int n)
{
    QString out;
    int part = 1;
    const qsizetype len = text.size();
    for (qsizetype i = 0; i < len && part <= n; ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            if (++i >= len)
                break; // a trailing "\" is dropped
            if (part == n)
                out += text[i];
            continue;
        }
        if (c == QLatin1Char(',')) {
            ++part;
            continue;
        }
        if (part == n)
            out += c;
    }
    return out;
}

QString EscapePropertyValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(','))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString GetPropertyName(const QString& text)
{
    return GetPropertyPart(text, 1);
}

QString GetPropertyString(const QString& text)
{
    return GetPropertyPart(text, 3);
}

int32_t GetPropertyInt(const QString& text)
{
    return plat::StrToInt(GetPropertyPart(text, 3));
}

bool GetPropertyBool(const QString& text)
{
    return GetPropertyPart(text, 3).toUpper().startsWith(QLatin1Char('T'));
}

namespace {

// Plain process-wide re-entry flag: a failing writer shows a box that pumps
// messages, and nothing reached from there may write again.
// Re-entry guard: the failure message may log again on the same thread.
// Other threads wait for the file instead of being turned away.
thread_local bool t_logErrorBusy = false;
std::mutex g_logWriteMutex;

std::mutex g_logFileMutex;
QString g_logFile; // empty: "Error.log" of the per-product folder

} // namespace

QString FormatErrorLine(double now, int32_t code, const QString& message)
{
    QString line = plat::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), now);
    if (code != 0)
        line += QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    return line + QStringLiteral(": ") + message;
}

void SetErrorLogFileName(const QString& path)
{
    std::lock_guard<std::mutex> g(g_logFileMutex);
    g_logFile = path;
}

QString ErrorLogFileName()
{
    {
        std::lock_guard<std::mutex> g(g_logFileMutex);
        if (!g_logFile.isEmpty())
            return g_logFile;
    }
    return GetUserDataFolder() + QStringLiteral("Error.log");
}

bool LogError(int32_t code, const QString& message)
{
    if (t_logErrorBusy)
        return false;
    t_logErrorBusy = true;
    struct Reset { ~Reset() { t_logErrorBusy = false; } } reset;
    std::unique_lock<std::mutex> writing(g_logWriteMutex);
    QFile f(ErrorLogFileName());
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        const QByteArray line = plat::ToAnsi(FormatErrorLine(plat::Now(), code, message) + QStringLiteral("\r\n"));
        ok = f.write(line) == line.size() && f.flush();
    }
    if (!ok) {
        const QString reason = f.errorString();
        f.close();
        writing.unlock();
        const TUserMessage m{QStringLiteral("Fatal error creating log file\r\n") + reason, QString(),
                             QCoreApplication::applicationName()};
        // The host shows a window: a worker thread's failure is told on the
        // GUI thread, without waiting for it.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, [m] { ErrorLogHost().LogFileFailed(m); }, Qt::QueuedConnection);
        else
            ErrorLogHost().LogFileFailed(m);
    }
    return ok;
}

bool LogAndShowError(int32_t code, const QString& message, bool show)
{
    const bool result = LogError(code, message);
    if (show)
        ErrorLogHost().ShowLoggedError({message, QString(), QString()});
    return result;
}
