// qv-job end to end: a sample job made, saved, loaded and printed to PNG,
// PDF and the thermal printer's stream, every barcode read back by zxing-cpp
// (the PDF rasterised by pdftoppm, the printer's pictures carved out by a
// reader of the printer language), and its data copied as text, CSV and JSON
// for Python's readers.
// zxing-cpp's results as UTF-8, whichever suite file comes first in a unity batch.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include "tools/qv-job/JobTool.h"
#include "document/JobSet.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

#include "foundation/PrnRec.h"

#include <gtest/gtest.h>

namespace {

// The exit code starts at -1 and changes when the program ended by itself. A failed start, a
// time-out or a crash therefore equals neither the 0 nor the 1 the tests expect.
struct ProcessResult {
    int exitCode = -1;
    QByteArray out, err;
};

// Blocks until the program ends and returns all it wrote. A program that cannot start or does not
// end in 240 seconds yields the default result with empty output; QProcess's destructor then kills
// one still running.
ProcessResult runProgram(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the child its end of input. The Python snippets below read
    // standard input to the end and would wait for ever without it.
    p.closeWriteChannel();
    ProcessResult r;
    if (!p.waitForFinished(240000))
        return r;
    // QProcess's exit code means nothing after a crash, so a crash is reported as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult job(const QStringList& args) { return runProgram(QStringLiteral(QV_BIN_DIR "/qv-job"), args); }

QString python() { return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"); }

// Texts of every symbol zxing-cpp finds, by format.
struct Found {
    // decode puts whatever is neither Code 128 nor QR into dataMatrix. That holds while its hints
    // ask for just these three formats; a fourth would need its own branch.
    QStringList code128, qr, dataMatrix;
};

Found decode(const QImage& image)
{
    // The view below borrows these pixels without copying them, so gray has to live until
    // ReadBarcodes is done. One byte per pixel is what the Lum format expects.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The row stride is passed because QImage pads its rows to four bytes; without it an image
    // whose width is no multiple of four would be read skewed.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix);
    hints.setTryHarder(true);
    Found f;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        const QString text = QString::fromStdString(r.text());
        if (r.format() == ZXing::BarcodeFormat::Code128)
            f.code128 << text;
        else if (r.format() == ZXing::BarcodeFormat::QRCode)
            f.qr << text;
        else
            f.dataMatrix << text;
    }
    return f;
}

// Every label of a page image decodes to its value: label p of page g
// shows g * perPage + p + 1 while that is at most labels.
void expectPageDecodes(const QImage& page, int pageIndex, int labels, bool thermal, int dpi, const char* what)
{
    // A failed ASSERT leaves this helper alone, not the test that called it, so the caller goes on
    // to its next page.
    ASSERT_FALSE(page.isNull()) << what;
    const jobtool::SampleLayout g = jobtool::SampleGeometry(thermal);
    const int perPage = g.across * g.down;
    // Micrometres to the nearest pixel, at 25400 to the inch: 10000 at 300 dpi is 118.1 and gives
    // 118.
    auto px = [dpi](int32_t mu) { return int(mu * double(dpi) / 25400.0 + 0.5); };
    int checked = 0;
    for (int p = 0; p < perPage; ++p) {
        // Labels count on across pages. With 20 to a page, the first label of page index 1 is 21,
        // and a job of 30 labels stops the loop after ten. Positions run along a row first, then
        // down.
        const int value = pageIndex * perPage + p + 1;
        if (value > labels)
            break;
        // The label cell with a little of the gap around it as quiet zone.
        const QRect cell(px(g.left + (p % g.across) * g.pitchX - 1000), px(g.top + (p / g.across) * g.pitchY - 700),
                         px(g.labelW + 2000), px(g.labelH + 1400));
        const Found f = decode(page.copy(cell));
        const QString v = QString::number(value);
        // The whole list is compared, so a symbol that is missing, misread or strayed in from a
        // neighbouring cell fails alike.
        EXPECT_EQ(f.code128, QStringList{v}) << what << " label " << value;
        // Multiples of ten carry a QR code and a Data Matrix besides the Code 128: label 20 must
        // give all three, label 21 the Code 128 alone.
        if (value % 10 == 0) {
            EXPECT_EQ(f.qr, QStringList{v}) << what << " label " << value;
            EXPECT_EQ(f.dataMatrix, QStringList{v}) << what << " label " << value;
        } else {
            EXPECT_TRUE(f.qr.isEmpty() && f.dataMatrix.isEmpty()) << what << " label " << value;
        }
        ++checked;
    }
    // Catches a page index beyond the last label, where the loop breaks at once and the page would
    // pass with nothing decoded.
    EXPECT_GT(checked, 0) << what;
}

// GoogleTest builds a new fixture for each test, so each one gets its own temporary directory,
// removed with the fixture.
class JobToolTest : public ::testing::Test {
protected:
    // Pages drawn in this process fill the global print record (its
    // resolution among it); the suites after this one get it back as it was.
    TPrnRec ownRecord = PrnRec();
    // Must stay declared after ownRecord: it takes that member's address, and members are built in
    // this order and destroyed in reverse, so the saved record is ready first and outlives this.
    TPrnRecStack keepRecord{&ownRecord};
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Runs the tool's make command and returns the job's path. It uses EXPECT because ASSERT
    // cannot be used in a function that returns a value; after a failure the path comes back all
    // the same and the test's next step fails on it.
    QString make(const char* name, const QStringList& options)
    {
        const QString file = path(name);
        QStringList args{QStringLiteral("make"), file};
        args << options;
        const ProcessResult r = job(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return file;
    }
};

TEST_F(JobToolTest, PagesToPngAndPdfDecodeToTheirCounterValues)
{
    const QString file = make("sheet.qzj", {QStringLiteral("--labels"), QStringLiteral("150")});
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        // With all pages asked for, the page number goes in before the extension: page-1.png,
        // page-2.png. The second resolution writes over the files of the first.
        const QString png = path("page.png");
        const ProcessResult r = job({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("all"),
                           QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("--out"), png});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (int page = 0; page < 2; ++page) {
            const QImage img(path("page-%1.png").arg(page + 1));
            // Kept next to the binaries for viewing, since the temporary directory goes away with
            // the test.
            if (page == 0)
                img.save(QStringLiteral(QV_BIN_DIR "/qv-job-page1-%1dpi.png").arg(dpi));
            expectPageDecodes(img, page, 150, false, dpi, "png");
        }
        // 150 labels fill two sheets, so a third file would mean a surplus page.
        EXPECT_FALSE(QFile::exists(path("page-3.png")));
    }

    const QString pdf = path("sheet.pdf");
    ProcessResult r = job({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("all"), QStringLiteral("--dpi"),
                 QStringLiteral("300"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Lossless: no picture of the page is a JPEG (the job has no photos);
    // any bitmap of a symbol is one bit deep.
    r = runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first two lines of the listing are the headings and a dashed rule. A PDF without any
    // bitmap leaves the list empty, which is accepted.
    const QStringList images = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    for (const QString& line : images) {
        // Columns are padded with runs of blanks; simplified() reduces them to one, so that index
        // 7 is the bits per component and index 8 the encoding.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(f.size(), 9) << line.toStdString();
        EXPECT_NE(f[8], QStringLiteral("jpeg")) << line.toStdString();
        EXPECT_EQ(f[7], QStringLiteral("1")) << "bits per component: " << line.toStdString();
    }
    // The texts are text, in embedded fonts: every label's value reads back.
    r = runProgram(QStringLiteral("pdffonts"), {pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList fonts = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // Without fonts the page would hold no real text, and the loop below would pass without
    // looking at anything.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
    r = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Whole words are compared, so 1 is not found inside 10 or 150. Each value has to occur
    // exactly once: a label drawn twice fails as a lost one does.
    const QStringList words = QString::fromUtf8(r.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int v = 1; v <= 150; ++v)
        EXPECT_EQ(words.count(QString::number(v)), 1) << "label text " << v;
    // The PDF was made at 300 dpi but is rasterised at both resolutions, so its symbols must also
    // survive a pixel grid they were not laid out for.
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        // pdftoppm appends the page number and extension to this prefix, giving pdf203-1.png and
        // so on.
        const QString prefix = path("pdf%1").arg(dpi);
        r = runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (int page = 0; page < 2; ++page)
            expectPageDecodes(QImage(prefix + QStringLiteral("-%1.png").arg(page + 1)), page, 150, false, dpi, "pdf");
        EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("-3.png")));
    }
}

// Pages drawn one after another in one process share a buffer: a page must
// not show what the previous one left, nor overwrite a page a caller holds.
TEST_F(JobToolTest, PagesInOneProcessAreDrawnAfreshAndHeldPagesStay)
{
    TJobSet set{nullptr};
    jobtool::MakeSampleJob(set, 150, false);
    const int dpi = 100;
    // Held as returned, without a copy, so that it would change if later pages were drawn into the
    // same pixels. The deep copy on the next line is the reference for that.
    const QImage held = jobtool::RenderPage(set, 0, dpi);
    const QImage heldCopy = held.copy();
    const QImage second = jobtool::RenderPage(set, 1, dpi).copy();
    (void)jobtool::RenderPage(set, 0, dpi);
    // Page 1 is drawn again straight after page 0; anything left over from page 0 would make it
    // differ from its first drawing.
    EXPECT_TRUE(jobtool::RenderPage(set, 1, dpi) == second);
    EXPECT_TRUE(held == heldCopy);
    // Guards the two checks above, which blank or identical pages would pass as well.
    EXPECT_FALSE(second == heldCopy);
}

TEST_F(JobToolTest, ThermalStreamCarriesDecodablePagePictures)
{
    // 30 labels at 20 a page give one full page and one half full, so the stop after the last
    // label is covered too.
    const QString file = make("roll.qzj", {QStringLiteral("--labels"), QStringLiteral("30"), QStringLiteral("--thermal")});
    const QString dpl = path("roll.dpl");
    ProcessResult r = job({QStringLiteral("thermal"), file, QStringLiteral("--out"), dpl});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The script takes the stream and a directory, and prints a JSON array with the number and
    // image file of each page.
    r = runProgram(python(), {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), dpl, dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray pages = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(pages.size(), 2); // 20 labels a page
    for (int i = 0; i < pages.size(); ++i) {
        const QJsonObject p = pages[i].toObject();
        EXPECT_EQ(p.value("number").toInt(), i + 1);
        const QImage img(p.value("file").toString());
        // The printer model (a setting) gives 200 or 300 dots per inch across the 104 mm roll.
        const int dpi = int(std::lround(img.height() * 25.4 / 150));
        // The resolution is worked out from a page length of 150 mm: 1181 rows give 200 and 1772
        // give 300. Any other result means the picture has the wrong length.
        EXPECT_TRUE(dpi == 200 || dpi == 300) << dpi;
        // The picture may not be wider than the roll: 819 pixels at 200 dpi, 1228 at 300.
        EXPECT_LE(img.width(), int(std::lround(104 * dpi / 25.4)));
        if (i == 0)
            img.save(QStringLiteral(QV_BIN_DIR "/qv-job-thermal-page1.png"));
        expectPageDecodes(img, i, 30, true, dpi, "thermal");
    }
}

TEST_F(JobToolTest, CopiedDataAndDumpOfTheSample)
{
    // Twelve labels are the least that show both lists in use with values after the ten: 10
    // belongs to list 2, the other eleven to list 1.
    const QString file = make("copy.qzj", {QStringLiteral("--labels"), QStringLiteral("12")});
    ProcessResult r = job({QStringLiteral("copy"), file, QStringLiteral("--csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ProcessResult csv = runProgram(python(),
                        {QStringLiteral("-c"), QStringLiteral("import csv,io,json,sys\n"
                                                              "t=sys.stdin.buffer.read().decode()\n"
                                                              "print(json.dumps(list(csv.reader(io.StringIO(t,newline='')))))")},
                        r.out);
    // The lists stand side by side under their names. List 2 has a single value, so its column is
    // an empty string from the second data row on, not a missing cell.
    EXPECT_EQ(QJsonDocument::fromJson(csv.out).array(),
              QJsonDocument::fromJson(R"([["Build 1 List1","Build 1 List2"],["1","10"],["2",""],["3",""],["4",""],["5",""],
                  ["6",""],["7",""],["8",""],["9",""],["11",""],["12",""]])")
                  .array())
        << csv.out.toStdString() << csv.err.toStdString();

    r = job({QStringLiteral("copy"), file, QStringLiteral("--text")});
    // As text the lists follow one another instead, which puts 10 after 12. Each value ends in CR
    // LF, the last one too.
    EXPECT_EQ(r.out, QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n11\r\n12\r\n10\r\n"));
    r = job({QStringLiteral("copy"), file, QStringLiteral("--json")});
    const ProcessResult json = runProgram(python(), {QStringLiteral("-c"),
                                    QStringLiteral("import json,sys\nd=json.load(sys.stdin)\n"
                                                   "print(json.dumps([list(d), [c['userName'] for c in d['counters']],"
                                                   " d['counters'][1]['data']]))")},
                         r.out);
    // Python keeps the keys in the order read, so this also fixes the order of the top-level keys;
    // the last element is the data of the second counter.
    EXPECT_EQ(QJsonDocument::fromJson(json.out).array(),
              QJsonDocument::fromJson(R"([["userName","objectID","counters"],["Build 1 List1","Build 1 List2"],["10"]])").array())
        << json.err.toStdString();

    // Set in this process because the child inherits its environment. It is unset right after the
    // run, before an ASSERT can leave the test, so that later tests do not see it.
    qputenv("QZROOT", dir.filePath(QStringLiteral("dev")).toLocal8Bit());
    r = job({QStringLiteral("dump"), file, QStringLiteral("--flags"), QStringLiteral("0")});
    qunsetenv("QZROOT");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The tool prints the path of the dump it wrote; trimming takes off the line end.
    QFile dumped(QString::fromUtf8(r.out.trimmed()));
    ASSERT_TRUE(dumped.open(QIODevice::ReadOnly)) << r.out.toStdString();
    EXPECT_EQ(dumped.readAll().count("\r\n"), 2);
}

TEST_F(JobToolTest, BadCommandLinesExitOneWithOneLine)
{
    const QString file = make("bad.qzj", {});
    QFile junk(path("junk.qzj"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a job");
    // Closing flushes the bytes to disk before another process reads the file.
    junk.close();
    // Wrong commands, missing or unusable files, and bad, absent or conflicting options. The rows
    // about options use a job that loads, so that the option itself is what gets refused.
    const QStringList cases[] = {
        {},
        {QStringLiteral("print"), file},
        {QStringLiteral("make")},
        {QStringLiteral("make"), path("x.qzj"), QStringLiteral("--labels"), QStringLiteral("0")},
        {QStringLiteral("render"), path("missing.qzj"), "--page", "1", "--dpi", "96", "--out", path("m.png")},
        {QStringLiteral("render"), junk.fileName(), "--page", "1", "--dpi", "96", "--out", path("j.png")},
        {QStringLiteral("render"), file, "--page", "2", "--dpi", "96", "--out", path("p.png")},
        {QStringLiteral("render"), file, "--page", "1", "--dpi", "96", "--out", path("p.bmp")},
        {QStringLiteral("render"), file, "--page", "1", "--out", path("p.png")},
        {QStringLiteral("thermal"), file, "--out", path("a.dpl")}, // a sheet job
        {QStringLiteral("thermal"), file},
        {QStringLiteral("copy"), file, "--csv", "--json"},
        {QStringLiteral("dump"), file, "--flags", "x"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult r = job(args);
        EXPECT_EQ(r.exitCode, 1);
        // One line feed in all: neither a usage text nor a second message may follow.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("qv-job: ")) << r.err.toStdString();
    }
    // Asking for zero labels must be refused before a job file is written.
    EXPECT_FALSE(QFile::exists(path("x.qzj")));
}

// A job that fails to load never waits for a person: without a display and
// without a platform named, qv-job answers with its one line and exit 1 well
// within the time-out, for each kind of damage (the dialogs the program would
// show are the quiet answerers' here).
TEST_F(JobToolTest, ADamagedJobFailsWithoutADisplayAndNeverBlocks)
{
    const QString good = make("good.qzj", {});
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The half file keeps a genuine beginning, so loading can get further than with the text or
    // the empty file before it fails.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"not a job", QByteArrayLiteral("not a job")},
        {"cut short", bytes.left(bytes.size() / 2)},
        {"empty", QByteArray()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString file = path("damaged.qzj");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(k.content);
        out.close();
        // Started directly, not through runProgram, because it needs its own environment, a
        // shorter time-out and a way to tell a hang from a crash.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QV_BIN_DIR "/qv-job"),
                {QStringLiteral("render"), file, "--page", "1", "--dpi", "96", "--out", path("d.png")});
        const bool finished = p.waitForFinished(30000);
        // Killed before the ASSERT below leaves the test, so no waiting process stays behind.
        if (!finished)
            p.kill();
        ASSERT_TRUE(finished) << "qv-job waited for an answer";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        // The complete error output is compared, so an extra warning, such as one about a missing
        // display, fails the test too.
        EXPECT_EQ(err, "qv-job: cannot load the job " + file.toLocal8Bit() + "\n");
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(QFile::exists(path("d.png")));
    }
}

} // namespace
