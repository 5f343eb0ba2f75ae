/*
 * Runs programs directly through QProcess and opens documents through the desktop or a replacement
 * function. A program is either waited for, with the outcome in a ProcessResult, or started
 * detached. For documents, toUrl decides what is acceptable and returns an invalid URL for the
 * rest; both the check and the opening use it, so they apply the same rules.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace plat {

namespace {

// Holds the replacement in a function-local static; null means the desktop is used.
DocumentOpener& opener()
{
    static DocumentOpener o = nullptr;
    return o;
}

QString programPath(const QString& folder, const QString& program)
{
    if (folder.isEmpty())
        return program;
    return QDir(folder).filePath(program);
}

QUrl toUrl(const QString& pathOrUrl)
{
    const QUrl url(pathOrUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                          || scheme == QLatin1String("mailto")))
        return url;
    // A file URL must name something that exists; otherwise the invalid URL signals refusal.
    if (scheme == QLatin1String("file") && url.isLocalFile())
        return QFileInfo(url.toLocalFile()).exists() ? url : QUrl();
    // A one-letter scheme is let through because a path such as C:/x parses with the drive letter
    // as its scheme.
    if (!scheme.isEmpty() && scheme.size() > 1)
        return QUrl(); // another scheme: not allowed
    const QFileInfo fi(pathOrUrl);
    if (!fi.exists())
        return QUrl();
    return QUrl::fromLocalFile(fi.absoluteFilePath());
}

} // namespace

ProcessResult RunProgramAndWait(const QString& folder, const QString& program, const QStringList& arguments,
                                int waitMs, const std::function<void()>& whileWaiting)
{
    ProcessResult r;
    // On the heap: a program that outlives the wait must not be killed with
    // the object, which then frees itself when the program ends.
    auto* proc = new QProcess;
    proc->setProgram(programPath(folder, program));
    proc->setArguments(arguments);
    if (!folder.isEmpty())
        proc->setWorkingDirectory(folder);
    // The program's output goes straight to this process's own streams, so nothing has to be read
    // from pipes while waiting.
    proc->setProcessChannelMode(QProcess::ForwardedChannels);
    proc->start();
    // The start has its own limit of ten seconds, which is not counted against waitMs.
    if (!proc->waitForStarted(10000)) {
        r.Error = proc->errorString();
        delete proc;
        return r;
    }
    r.Started = true;
    bool finished = false;
    if (whileWaiting) {
        QElapsedTimer t;
        t.start();
        // The events run may be the ones that reap the program: ask its
        // state, not only the wait.
        while (proc->state() != QProcess::NotRunning && (waitMs < 0 || t.elapsed() < waitMs)) {
            // Waits at most 20 ms per step, so the callback runs regularly and the total can
            // overshoot waitMs by a step plus the callback's time.
            if (proc->waitForFinished(20))
                break;
            whileWaiting();
        }
        finished = proc->state() == QProcess::NotRunning;
    } else {
        finished = proc->waitForFinished(waitMs);
    }
    if (!finished) {
        r.Error = QStringLiteral("The program did not finish in time");
        // Ownership passes to the object itself here. The deferred deletion needs a running event
        // loop in this thread.
        QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
        return r;
    }
    r.Finished = true;
    // After a crash Finished is still true, with ExitCode -1 and Error set, so callers must look
    // at more than Finished.
    r.ExitCode = proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -1;
    if (proc->exitStatus() != QProcess::NormalExit)
        r.Error = QStringLiteral("The program crashed");
    delete proc;
    return r;
}

int64_t StartProgram(const QString& folder, const QString& program, const QStringList& arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(programPath(folder, program), arguments, folder, &pid))
        return 0;
    return pid;
}

bool IsOpenableDocument(const QString& pathOrUrl)
{
    return toUrl(pathOrUrl).isValid();
}

bool OpenDocument(const QString& pathOrUrl)
{
    const QUrl url = toUrl(pathOrUrl);
    if (!url.isValid())
        return false;
    // The replacement receives the normalised URL, not the caller's text: a plain path arrives as
    // a file URL.
    if (opener())
        return opener()(url.toString());
    return QDesktopServices::openUrl(url);
}

void SetDocumentOpener(DocumentOpener o)
{
    opener() = o;
}

} // namespace plat
