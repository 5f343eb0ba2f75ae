/*
 * Prints a whole job from the main window into a capturing spooler and turns the captured printer
 * stream into page pictures. The first function returns the bytes of all captured documents joined
 * in order, and the second takes such a stream and has a Python script draw it. Problems are
 * reported as test failures, with an empty result.
 */
#include "tests/shell/ThermalCaptureSupport.h"

#include "platform/spooler/CaptureSpooler.h"
#include "printing/ui/FormOptions.h"
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>
#include <gtest/gtest.h>

namespace shelltest {

QByteArray PrintWholeJobToCapture(TformMain& main, plat::CaptureSpooler& spooler)
{
    spooler.clear();
    // The options dialog holds up trigger() while it is open, so a timer polls for it every 5 ms,
    // sets one copy and presses OK.
    QTimer options;
    options.setInterval(5);
    QObject::connect(&options, &QTimer::timeout, [&] {
        if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
            options.stop();
            o->edCopies->setText(QStringLiteral("1"));
            o->btnOKClick();
        }
    });
    options.start();
    main.UpdateMenus();
    QAction* print = main.Action(QStringLiteral("actFilePrint"));
    EXPECT_TRUE(print && print->isEnabled());
    if (print)
        print->trigger();
    options.stop();
    QByteArray stream;
    for (const auto& d : spooler.documents())
        stream += d.bytes();
    return stream;
}

std::vector<QImage> CarvedDplPages(const QByteArray& stream)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("job.dpl")));
    if (stream.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size()) {
        ADD_FAILURE() << "nothing printed";
        return {};
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), f.fileName(), dir.path()});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    std::vector<QImage> pages;
    // The script prints a JSON array naming its picture files. Each is loaded and turned 90
    // degrees clockwise before the temporary folder disappears on return.
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        pages.push_back(QImage(v.toObject().value(QStringLiteral("file")).toString())
                            .transformed(QTransform().rotate(90)));
    if (pages.empty())
        ADD_FAILURE() << "no pictures";
    return pages;
}

} // namespace shelltest
