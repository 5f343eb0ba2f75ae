/*
 * Builds a complete CUPS installation in a temporary folder, runs cupsd on it as a child process
 * and drives it with the normal command line tools. start() has to come first: it finds the tools
 * and fills in the folder, socket and output paths that the other members use. Print data goes
 * from a raw queue to a small shell backend, which appends it to the file named in the queue's
 * device address. run() points each tool at the private socket, and addQueue() and disable() are
 * built on it. stop() ends the server, while the folder lasts as long as the object.
 */
#include "CupsTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be visible in this source file only.
const QString kCupsTestQueue = QStringLiteral("QvTest");

// Each failure returns false with the reason in why. A failure after the launch does not end the
// server, so the caller has to call stop() then as well.
bool PrivateCups::start(QString& why)
{
    const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};
    cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
    lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), sbin);
    cupsdisable = QStandardPaths::findExecutable(QStringLiteral("cupsdisable"), sbin);
    lp = QStandardPaths::findExecutable(QStringLiteral("lp"), sbin);
    if (cupsd.isEmpty() || lpadmin.isEmpty() || lp.isEmpty()) {
        why = QStringLiteral("cupsd, lpadmin or lp is not installed");
        return false;
    }
    // A short folder under /tmp: the socket path must stay below 108 bytes.
    dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qvcups-XXXXXX"));
    if (!dir->isValid()) {
        why = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = dir->path();
    // mkpath() also makes the parents, so "spool/tmp" creates the spool folder, and "bin/backend"
    // creates the bin folder that the links below are placed in.
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "bin/backend"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    // Qt's permission flags use one hex digit each for owner, user, group and other, so this is
    // 0x7777, read, write and execute for all four, and not an octal 0777.
    QFile::setPermissions(root + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
    // ServerBin points at our own bin folder, so cupsd looks for its helpers there and the
    // installed ones are linked in. The backend folder is a real one, which leaves capture as its
    // only backend.
    for (const char* sub : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
        QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub), root + QStringLiteral("/bin/") + QLatin1String(sub));
    socket = root + QStringLiteral("/cups.sock");
    output = root + QStringLiteral("/out/device.prn");
    // CUPS calls a backend without arguments to list its devices, and with five or six arguments
    // to print. The sixth is a file name; without it the data comes on standard input. Cutting the
    // prefix turns "capture:/tmp/x/out/device.prn" into "/tmp/x/out/device.prn". A failed write
    // exits with 1, so the job does not count as printed.
    write(root + QStringLiteral("/bin/backend/capture"),
          "#!/bin/sh\n"
          "# capture:/path - appends each job to the file\n"
          "if [ $# -eq 0 ]; then echo 'file capture \"Unknown\" \"Capture to file\"'; exit 0; fi\n"
          "path=\"${DEVICE_URI#capture:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" >> \"$path\" || exit 1; else cat >> \"$path\" || exit 1; fi\n"
          "exit 0\n");
    // A cupsd that runs as root starts a backend as root if only its owner may execute it. Without
    // the execute bit it could not run at all.
    QFile::setPermissions(root + QStringLiteral("/bin/backend/capture"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An absolute path after Listen means a local socket, so no port is opened. The open locations
    // and the policy without a login let lpadmin and the other tools work with no password prompt.
    QByteArray conf = "Listen " + socket.toUtf8() +
                      "\nBrowsing Off\nLogLevel warn\nWebInterface No\nDefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    write(root + QStringLiteral("/cupsd.conf"), conf);
    // All working paths lie under our folder, so the machine's own CUPS spool, state and logs are
    // not touched.
    QByteArray files = "ServerRoot " + root.toUtf8() + "\nServerBin " + root.toUtf8() + "/bin\n" +
                       "RequestRoot " + root.toUtf8() + "/spool\nTempDir " + root.toUtf8() + "/spool/tmp\n" +
                       "CacheDir " + root.toUtf8() + "/cache\nStateDir " + root.toUtf8() + "/state\n" +
                       "ErrorLog " + root.toUtf8() + "/log/error_log\nAccessLog " + root.toUtf8() +
                       "/log/access_log\nPageLog " + root.toUtf8() + "/log/page_log\n";
    // Without root rights cupsd cannot change to another account, so its jobs have to run as the
    // current user.
    if (geteuid() != 0) {
        files += "User " + qgetenv("USER") + "\n";
    }
    write(root + QStringLiteral("/cups-files.conf"), files);

    server.setProgram(cupsd);
    // With -f cupsd stays in the foreground and remains our child process, so stop() can reach it.
    // Without it the started process would fork and exit.
    server.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                         QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start();
    if (!server.waitForStarted(5000)) {
        why = QStringLiteral("cupsd did not start: ") + server.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // A started process is not yet a listening one. The tools can connect only once the socket is
    // there, so wait for it for up to 10 seconds.
    while (!QFile::exists(socket) && t.elapsed() < 10000 && server.state() == QProcess::Running)
        QThread::msleep(50);
    if (!QFile::exists(socket)) {
        why = QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(server.readAll()) +
              readLog();
        return false;
    }
    QString out;
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, before it it
    // would ask for encryption. The raw model passes the data on unfiltered, which the byte for
    // byte comparison relies on.
    if (!run(lpadmin, {QStringLiteral("-p"), kCupsTestQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("capture:") + output, QStringLiteral("-m"), QStringLiteral("raw")},
             &out)) {
        why = QStringLiteral("lpadmin failed: ") + out + readLog();
        return false;
    }
    return true;
}

// Asks politely first and kills only after 5 seconds. It does nothing if the server is not
// running, so it may follow a failed start or be called twice.
void PrivateCups::stop()
{
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(2000);
        }
    }
}

// Blocks for up to 15 seconds. True means that the program ran, ended normally and returned 0. The
// output, with errors mixed in, is handed over on failure too, so that callers can report it.
bool PrivateCups::run(const QString& program, const QStringList& args, QString* out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client tools read this variable to find their server; without it they would talk to the
    // machine's own CUPS.
    env.insert(QStringLiteral("CUPS_SERVER"), socket);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// Gives only the last 2000 bytes, to keep failure messages short, or an empty string if there is
// no log yet. The folder must exist, so this cannot be called before start() has made it.
QString PrivateCups::readLog() const
{
    QFile f(dir->path() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QStringLiteral("\n") + QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
}

// Replaces what the file held before. A file that cannot be opened is left out without a report.
void PrivateCups::write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}


// Same set-up as the first queue, but with its own file, so the output of several queues can be
// told apart. It needs a running server.
bool PrivateCups::addQueue(const QString& name, const QString& devicePath, QString* out)
{
    return run(lpadmin, {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("capture:") + devicePath, QStringLiteral("-m"), QStringLiteral("raw")},
               out);
}

bool PrivateCups::disable(const QString& name) { return run(cupsdisable, {name}); }

// A missing file and an empty one both give an empty array.
QByteArray PrivateCups::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
