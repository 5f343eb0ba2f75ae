/*
 * Gives each stock test its own shared data folder and clean global state, and records the dialogs
 * the program puts up. SetUp routes the print services to the program's dialogs and installs an
 * automation hook that logs a dialog first and then picks its answer; TearDown clears the same
 * globals again. Box files are written and the print log is read by a Python script in a child
 * process, so the program's own format code is checked against a second implementation.
 */
#include "StockTestSupport.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "printing/PrintLog.h"
#include "printing/RFIDUtils.h"
#include "printing/options/ThermalOptions.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>

void StockTest::SetUp()
{
    RFIDTest::SetUp();
    dmButtonImages(); // the buttons' pictures, as the program has them
    static int n = 0;
    // The static counter gives each test a new folder, stock-1/, stock-2/ and so on. Keep the
    // trailing slash: writeQzr appends file names straight to sharedDir.
    sharedDir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("stock-%1/").arg(++n));
    QDir(sharedDir).removeRecursively();
    QDir().mkpath(sharedDir);
    qputenv("QV_SHARED_DATA_DIR", sharedDir.toLocal8Bit());
    ResetDataFolderCache();
    TPrintServices& s = PrintServices();
    // Every message through the program's dialogs, so the script sees them.
    s.ShowInfo = [](const QString& prompt, const QString& header, const QString& caption) {
        ::ShowInfoOK(prompt, header, caption);
    };
    s.ConfirmCustom = [](const QString& prompt, const QString& header, const QString& caption, const QString& ok,
                         int okImage, const QString& cancel, int cancelImage) {
        return ::ConfirmCustom(prompt, header, caption, ok, okImage, cancel, cancelImage);
    };
    SetDialogAutomation([this](TfrmConfirm& d) {
        ShownDialog sd{d.Header(), d.GetPrompt(), d.windowTitle(), {}};
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (!b->isHidden())
                sd.buttons << b->text();
        shown << sd;
        messages << (sd.header.isEmpty() ? sd.prompt : sd.header + QStringLiteral(": ") + sd.prompt);
        // A test's own answer replaces the auto-confirm and default button path entirely. It runs
        // after the dialog was logged, so it can already look at shown and messages.
        if (answer)
            return answer(sd, d);
        // An auto-confirm result of 0 means the dialog was not closed, so the default button
        // decides.
        int mr = d.FAutoConfirm ? d.FAutoConfirm() : 0;
        return mr ? mr : DefaultButtonResult(d);
    });
    PrnRec() = TPrnRec{};
    ProgramThermalOptions().SetRFIDTag(nullptr);
    PrintLogHooks() = {};
    RFIDUtilsHooks() = {};
}

void StockTest::TearDown()
{
    FreeRFIDUtils();
    SetDialogAutomation(nullptr);
    PrnRec() = TPrnRec{};
    ProgramThermalOptions().SetRFIDTag(nullptr);
    PrintLogHooks() = {};
    RFIDUtilsHooks() = {};
    qunsetenv("QV_SHARED_DATA_DIR");
    ResetDataFolderCache();
    RFIDTest::TearDown();
}

QStringList StockTest::headers() const
{
    QStringList out;
    for (const ShownDialog& d : shown)
        out << d.header;
    return out;
}

QByteArray RunStockScript(const QStringList& arguments)
{
    QProcess py;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    py.start(python, QStringList{QStringLiteral(QV_SOURCE_DIR "/tests/printing/stock_files.py")} + arguments);
    if (!py.waitForFinished(20000) || py.exitStatus() != QProcess::NormalExit || py.exitCode() != 0) {
        ADD_FAILURE() << "stock_files.py failed: " << py.readAllStandardError().toStdString();
        // readLogIndependently turns these empty bytes into an empty array; the failure recorded
        // above tells that apart from an empty log.
        return QByteArray();
    }
    return py.readAllStandardOutput();
}

QString StockTest::writeQzr(const QJsonObject& spec, uint16_t key)
{
    static int n = 0;
    const QString specFile = sharedDir + QStringLiteral("spec-%1.json").arg(++n);
    const QString out = sharedDir + QStringLiteral("box-%1.qzr").arg(n);
    QFile f(specFile);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(spec).toJson());
    // Closing flushes the JSON to disk before the script, a separate process, opens it.
    f.close();
    RunStockScript({QStringLiteral("qzr"), out, QString::number(key), specFile});
    return out;
}

QJsonArray StockTest::readLogIndependently()
{
    const QByteArray json = RunStockScript(
        {QStringLiteral("printlog"), TPrintLogFile::FileName(), QString::number(SettingsScrambleKey())});
    return QJsonDocument::fromJson(json).array();
}

void SaveStockShot(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    // A failed assertion leaves just this function, so the calling test carries on.
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
}
