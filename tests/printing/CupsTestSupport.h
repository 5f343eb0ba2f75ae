#pragma once
// A private CUPS server for the printing tests: its own configuration
// folder, a socket in that folder only (no network port) and raw queues
// whose devices are files ("capture:" followed by the file's path).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class PrivateCups {
public:
    // Starts the server with the queue kQueue on the file output.
    bool start(QString& why);
    void stop();
    // Adds a raw queue on capture:devicePath.
    bool addQueue(const QString& name, const QString& devicePath, QString* out = nullptr);
    // Stops a queue: its jobs stay pending.
    bool disable(const QString& name);
    bool run(const QString& program, const QStringList& args, QString* out = nullptr);
    QString readLog() const;
    static void write(const QString& path, const QByteArray& bytes);
    static QByteArray read(const QString& path);

    std::unique_ptr<QTemporaryDir> dir;
    QProcess server;
    QString cupsd, lpadmin, cupsdisable, lp, socket, output;
};

// The queue every server starts with.
extern const QString kCupsTestQueue;
