/*
 * This code gives the document tests their common ground: it registers the classes that streams
 * and jobs look up by name, resets the global state after each test, and offers helpers for
 * counters, binary records and a picture folder. Two simple field classes take the names of the
 * text and barcode fields and only record what the document code hands them, so a test can inspect
 * it. Records are decoded by a Python script, which gives a second reading independent of the C++
 * code.
 */
#include "DocumentTestSupport.h"

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/JobSet.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "platform/vcl/ClassRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace qvdoc {

void DocumentTest::SetUpTestSuite()
{
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    RegisterStandInFieldClasses();
}

// The current job, the hooks and the printer record are global. Without this reset a test would
// start with what the one before it left behind, including a pointer to its canvas.
void DocumentTest::TearDown()
{
    SetCurrentJob(nullptr);
    ResetDocumentHooks();
    InitPrnRec(PrnRec());
    PrnRec().Canvas = nullptr;
}

PLAT_DEFINE_CLASS_NAMED(TStandInTextField, "TQzTextField")

void TStandInTextField::declareProperties(plat::PropertyTable<TStandInTextField>&) {}

// Null and the address of the default font both lead to the default font, but only null counts as
// a reset. The default is recognised by address, so an equal copy of it counts as the field's own
// font.
void TStandInTextField::SetFieldFont(const plat::Font* Value)
{
    fontReset = !Value;
    ownFont = Value && Value != &BarcodeDefaultFont();
    font = ownFont ? *Value : BarcodeDefaultFont();
}

PLAT_DEFINE_CLASS_NAMED(TStandInBarCodeField, "TQzBarCodeField")

void TStandInBarCodeField::declareProperties(plat::PropertyTable<TStandInBarCodeField>&) {}

void TStandInBarCodeField::AssignBarcode(const TBarcode& bc) { bcType = bc.BarCodeType(); }

// A class already registered under the name is kept, so calling this once for each test suite is
// harmless.
void RegisterStandInFieldClasses()
{
    if (!plat::FindClass(FieldClassNames::Text))
        plat::RegisterClass<TStandInTextField>();
    if (!plat::FindClass(FieldClassNames::BarCode))
        plat::RegisterClass<TStandInBarCodeField>();
}

// Adds a counter with a single wheel holding the numbers 1 to values, so 3 gives the text 1,2,3
// and 0 gives an empty one.
TCounter* MakeCounter(TJobSet& job, const QString& name, int values)
{
    TCounter* c = job.CounterSet->MakeNewCounter(name);
    QStringList cogs;
    for (int i = 1; i <= values; ++i)
        cogs << QString::number(i);
    c->MakeNewWheel(QString())->SetCommaText(cogs.join(QLatin1Char(',')));
    return c;
}

// Writes the bytes to a file, lets the script decode it and returns the JSON object it prints. On
// failure the result is empty and error, which must not be null, says why; on success error is not
// touched. The file name is fixed, so each call overwrites the last record.
QJsonObject ReadNodeRecord(const QByteArray& bytes, bool fineTuneFile, QString* error)
{
    const QString path = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("record.bin"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write ") + path;
        return {};
    }
    // Closing writes out buffered bytes before the other process opens the file.
    f.close();
    const QString script = QStringLiteral(QV_SOURCE_DIR "/tests/document/node_record.py");
    QStringList args{script};
    if (fineTuneFile)
        args << QStringLiteral("--finetune");
    args << path;
    QProcess py;
    // The system interpreter: HOME is a sandbox here, so user shims may not work.
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                : QStringLiteral("python3"),
             args);
    if (!py.waitForFinished(20000)) {
        *error = QStringLiteral("python3 did not run");
        return {};
    }
    const QByteArray out = py.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    // Both are needed: a script can fail after printing, or end normally without printing an
    // object.
    if (py.exitCode() != 0 || !doc.isObject()) {
        *error = QString::fromUtf8(py.readAllStandardError());
        return {};
    }
    return doc.object();
}

QString ShotsDir()
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/document-shots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace qvdoc
