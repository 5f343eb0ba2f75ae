// The stock catalogue that ships with the program: the files its tool writes
// from the table (read back by Python's XML parser and the job model), the
// install into a new user's folders that never replaces a user's file, the
// real program's first start on an empty home folder, and new jobs from an
// A4 and a thermal stock through the browser and the data-entry window that
// print symbols zxing-cpp decodes.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include "tests/shell/CatalogueTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/VirtualPrintClock.h"

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "document/Fieldobj.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/frmBuild.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "platform/spooler/CaptureSpooler.h"
#include "printing/ui/FormOptions.h"
#include "printing/PrintShellHooks.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "shell/AppSettings.h"
#include "shell/Browser.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "shell/NewJobWizard.h"
#include "shell/PrintStockHooks.h"
#include "shell/StockCatalogue.h"
#include "foundation/ui/ImageMenu.h"
#include "panels/frmPatchPanel1.h"
#include "panels/frmTerminalBlocks1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <ZXing/ReadBarcode.h>

using namespace shelltest;

namespace {

// This path has no closing slash while kShots has one, so names are added to the first with a
// leading slash and to the second without.
const QString kStock = QStringLiteral(QV_BIN_DIR "/Stock");
const QString kShots = QStringLiteral(QV_BIN_DIR "/first-use-shots/");

// An exit code of -1 stands for a run that did not end normally, so a check for 0 or 1 fails on
// it.
struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

// Runs a program to its end and collects both output streams. An empty environment means that the
// child inherits the one of the test. A program that cannot be started takes the same path as a
// time-out and also returns -1.
ProgramRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}, int ms = 60000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(ms)) {
        p.kill();
        // Waits for the killed process to be gone, so that what it wrote to its error stream can
        // be read and the QProcess is not destroyed while its child still runs.
        p.waitForFinished();
        r.err = QStringLiteral("timed out; ") + QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // After a crash the exit code has no meaning, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList stockCode128In(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the pixels of gray, which therefore has to live until the reading
    // is done. The row length is passed because QImage pads rows to a multiple of 4 bytes: a gray
    // image 201 wide has rows of 204.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        texts << QString::fromStdString(r.text());
    return texts;
}

// One symbol at a time, band by band down the page: zxing-cpp's search for
// many symbols asserts on the thermal driver's 1-bit pages.
QStringList code128InBands(const QImage& image, int bands)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    QStringList texts;
    const int h = std::max(1, gray.height() / bands);
    // Bands advance by half their height, so a symbol cut by the edge of one lies whole in the
    // next if it is low enough. With 600 rows and 3 bands, each is 200 high and they start at 0,
    // 100, 200, 300 and 400.
    for (int top = 0; top + h <= gray.height(); top += h / 2) {
        ZXing::ImageView view(gray.constScanLine(top), gray.width(), h, ZXing::ImageFormat::Lum,
                              int(gray.bytesPerLine()));
        const ZXing::Result r = ZXing::ReadBarcode(view, hints);
        const QString text = QString::fromStdString(r.text());
        // Overlapping bands can read the same symbol twice, so each text is kept once.
        if (r.isValid() && !texts.contains(text))
            texts << text;
    }
    return texts;
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // The Hidden filter also lets the search into folders such as .config, which the first-start
    // test needs.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Cutting off the folder's own length leaves relative paths. When the folder was given without
    // a closing slash they begin with one, so folder + path gives the full name again. The
    // iterator promises no order, hence the sort.
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

// Missing parent folders are made first and an existing file is emptied. A failed open ends only
// this helper, with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array. Checks that compare an Error.log with
// an empty array rely on this, since they pass as well when no log was written.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The catalogue as an independent reader sees it: every item with its
// caption, template file, media and picture, the root's dir.
QJsonObject parsedCatalogue(const QString& xml)
{
    // The script turns missing elements into empty strings, so the checks can compare without
    // asking first. A Thermal element that is missing or has no children becomes an empty object.
    // Nested items are read by recursion, so the result has the shape of the tile tree.
    const char* script = R"(import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def item(e):
    return {"caption": e.findtext("Caption") or "", "file": e.findtext("TemplateFile") or "",
            "media": e.findtext("Media") or "", "image": e.findtext("Image") or "",
            "thermal": {c.tag: c.text for c in (e.find("Thermal") or [])},
            "items": [item(c) for c in e.findall("Item")]}
print(json.dumps({"dir": root.get("dir"), "items": [item(c) for c in root.findall("Item")]}))
)";
    // With -c, Python puts the first argument after the script into sys.argv[1], which is where
    // the script looks for the file.
    const ProgramRun r = runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), xml});
    // A function that returns a value cannot use ASSERT, so a failed run is recorded here and the
    // caller goes on with an empty object.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// Goes down the tree depth first and keeps the items that name a template file, in the order of
// the catalogue. Family and printer levels name none and are only passed through.
void collectTemplates(const QJsonArray& items, QList<QJsonObject>& out)
{
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        if (!o[QStringLiteral("file")].toString().isEmpty())
            out << o;
        collectTemplates(o[QStringLiteral("items")].toArray(), out);
    }
}

class StockCatalogueTest : public CatalogueTest {};

} // namespace

// What the tool wrote from the table: every tile names a template file and
// a picture that exist, every template file loads, lies on its paper and
// has its printed parts inside its labels; thermal stock carries printer
// settings and a roll, sheets none.
TEST_F(StockCatalogueTest, TheShippedCatalogueNamesTemplatesAndPicturesThatExist)
{
    ASSERT_TRUE(QFileInfo(kStock + QStringLiteral("/Templates.xml")).isFile()) << "the build writes the stock";
    const QJsonObject root = parsedCatalogue(kStock + QStringLiteral("/Templates.xml"));
    EXPECT_EQ(root[QStringLiteral("dir")].toString(), QStringLiteral("User Templates\\"));
    QList<QJsonObject> templates;
    collectTemplates(root[QStringLiteral("items")].toArray(), templates);
    // The counts here and at the end are lower limits, so stock can be added to the table without
    // touching this test.
    ASSERT_GE(templates.size(), 20);
    int thermal = 0, letter = 0, a4 = 0;
    QStringList families;
    // Only the captions of the top level are gathered, which are the families.
    for (const QJsonValue& v : root[QStringLiteral("items")].toArray())
        families << v.toObject()[QStringLiteral("caption")].toString();
    for (const char* f : {"Cable wraps", "Cable flags", "Asset labels", "Patch-panel strips", "Terminal-block strips",
                          "Special Templates"})
        EXPECT_TRUE(families.contains(QLatin1String(f))) << f;
    for (const QJsonObject& t : templates) {
        const QString file = t[QStringLiteral("file")].toString();
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(QFileInfo(kStock + QStringLiteral("/Browser/Product/") + t[QStringLiteral("image")].toString()).isFile());
        TTemplateSet ts(nullptr);
        ASSERT_TRUE(ts.Load(kStock + QStringLiteral("/User Templates/") + file));
        ASSERT_TRUE(ts.IsValid());
        // The part number names the file, but for the panel designers' stock,
        // whose order codes hold slashes.
        if (ts.FQzPartNum.startsWith(QLatin1String("PP/")) || ts.FQzPartNum.startsWith(QLatin1String("TB/")))
            EXPECT_TRUE(file.contains(QLatin1String("-DESIGN"))) << ts.FQzPartNum.toStdString();
        else
            EXPECT_EQ(ts.FQzPartNum + QStringLiteral(".qzt"), file);
        const bool roll = t[QStringLiteral("media")].toString() == QLatin1String("Thermal");
        EXPECT_EQ(ts.FMedia, roll ? QStringLiteral("T") : QStringLiteral("L"));
        EXPECT_EQ(!t[QStringLiteral("thermal")].toObject().isEmpty(), roll);
        // The comparisons count as 0 or 1, so these lines tally the rolls and the two paper sizes.
        // Sizes are in thousandths of a millimetre: 215900 x 279400 is 8.5 x 11 inches of 25400
        // each, and 210000 x 297000 is A4.
        thermal += roll;
        letter += ts.FPaperMuWidth == 215900 && ts.FPaperMuHeight == 279400;
        a4 += ts.FPaperMuWidth == 210000 && ts.FPaperMuHeight == 297000;
        if (roll) {
            ASSERT_NE(ts.ThermOpts(), nullptr);
            EXPECT_EQ(ts.ThermOpts()->PaperMuWidth(), ts.FPaperMuWidth);
        }
        TCutTemplateList* cuts = ts.GetCutTemplateList();
        ASSERT_NE(cuts, nullptr);
        ASSERT_GT(cuts->NumOfCutTemplates(), 0);
        const TUserTemplateList* printed = ts.GetUserTemplateListSet()->getUTL(0);
        ASSERT_NE(printed, nullptr);
        // The printed parts are matched to the labels by index below. Equal counts make sure that
        // there is a partner for each index, so this check has to come before the loop.
        ASSERT_EQ(printed->Count(), cuts->NumOfCutTemplates());
        for (int i = 0; i < cuts->NumOfCutTemplates(); ++i) {
            const TBrick* c = cuts->GetCutTemplate(i);
            EXPECT_TRUE(c->muLeft() >= 0 && c->muTop() >= 0 && c->GetmuRight() <= ts.FPaperMuWidth &&
                        c->GetmuBottom() <= ts.FPaperMuHeight);
            EXPECT_TRUE(c->Contains(*printed->FBrickList[size_t(i)]));
        }
    }
    EXPECT_GE(thermal, 5);
    EXPECT_GE(letter, 5);
    EXPECT_GE(a4, 8);
}

// Bad tables are refused with a line that names the fault, and nothing is
// written for them.
TEST_F(StockCatalogueTest, TheToolRefusesABadTable)
{
    const QString header = QStringLiteral("File\tFamily\tCaption\tMedia\tPaper\tGrid\tLabel\tOrigin\tPitch\tPrint\tThermal\n");
    // Each row breaks one rule, so the message can be tied to it. In the first, three columns of
    // 80 at a pitch of 80 end at 240 on paper 210 wide. In the second, labels 50 wide repeat every
    // 40, so the next begins before the last one ends. In the third, a printed part 60 wide does
    // not fit a label 50 wide.
    const struct {
        const char* row;
        const char* error;
    } cases[] = {
        {"A\tF\tC\tLaser\t210x297\t3x3\t80x20\t0,0\t80,25\t-\t-", "run off the paper"},
        {"A\tF\tC\tLaser\t210x297\t2x2\t50x20\t0,0\t40,25\t-\t-", "overlap"},
        {"A\tF\tC\tLaser\t210x297\t2x2\t50x20\t0,0\t60,25\t60x10\t-", "larger than the label"},
        {"A\tF\tC\tThermal\t104x150\t1x2\t50x20\t0,0\t0,25\t-\t-", "thermal settings"},
        {"A\tF\tC\tInk\t104x150\t1x2\t50x20\t0,0\t0,25\t-\t-", "Laser or Thermal"},
        {"../A\tF\tC\tLaser\t210x297\t1x2\t50x20\t0,0\t0,25\t-\t-", "plain file name"},
        {"A\tF\tC\tLaser\t210 by 297\t1x2\t50x20\t0,0\t0,25\t-\t-", "Paper must be"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QString table = dir.filePath(QStringLiteral("table.tsv"));
        // The table is overwritten for each case, so the tool sees the header and just one bad
        // row.
        writeFile(table, (header + QLatin1String(c.row) + QLatin1Char('\n')).toUtf8());
        const QString out = dir.filePath(QStringLiteral("out"));
        const ProgramRun r = runProgram(QStringLiteral(QV_BIN_DIR "/qv-stock-catalogue"), {table, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.error))) << r.err.toStdString();
        // The cases share one output folder. That works because none of them may leave a catalogue
        // there; one that did would make the later cases fail too.
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/Templates.xml")));
    }
}

// A new user's folders receive the stock; a second start copies nothing;
// a user's own catalogue keeps everything as it is, and a user's template
// of a stock file's name is never replaced.
TEST_F(StockCatalogueTest, InstallingFillsOnlyWhatIsMissing)
{
    // The list comes from the stock folder itself, so the expected number of copied files follows
    // the stock as it grows.
    const QStringList stockFiles = filesUnder(kStock);
    TStockInstall first = InstallStockCatalogue(kStock);
    EXPECT_TRUE(first.Installed) << first.Error.toStdString();
    EXPECT_EQ(first.Files, stockFiles.size());
    EXPECT_EQ(readFile(userDir() + QStringLiteral("Templates.xml")), readFile(kStock + QStringLiteral("/Templates.xml")));
    // The install splits the stock: templates go to the user's own folder and pictures to the
    // shared one.
    EXPECT_TRUE(QFileInfo(userDir() + QStringLiteral("User Templates/ASSET-A4-50x25.qzt")).isFile());
    EXPECT_TRUE(QFileInfo(sharedDir() + QStringLiteral("Browser/Product/ASSET-A4-50x25.png")).isFile());
    EXPECT_TRUE(filesUnder(userDir()).filter(QStringLiteral(".part")).isEmpty());

    const TStockInstall again = InstallStockCatalogue(kStock);
    EXPECT_FALSE(again.Installed);
    // The catalogue that the first call put there is enough to make the second a no-op, which is
    // the normal case at each later start.
    EXPECT_EQ(again.Files, 0);

    // A user's own catalogue: nothing is added or replaced.
    QDir(userDir()).removeRecursively();
    // A catalogue without a single item still counts as the user's own, so its presence decides
    // and not its content.
    writeFile(userDir() + QStringLiteral("Templates.xml"), "<Templates dir=\"Mine\\\"/>");
    EXPECT_EQ(InstallStockCatalogue(kStock).Files, 0);
    EXPECT_EQ(readFile(userDir() + QStringLiteral("Templates.xml")), QByteArray("<Templates dir=\"Mine\\\"/>"));
    EXPECT_FALSE(QFileInfo::exists(userDir() + QStringLiteral("User Templates/ASSET-A4-50x25.qzt")));

    // No catalogue but a template of the user's under a stock name.
    QDir(userDir()).removeRecursively();
    // The pictures of the first install are removed too. Otherwise they would already be there and
    // would not count as copied, and the total below would be wrong by more than the one template
    // kept.
    QDir(sharedDir() + QStringLiteral("Browser/Product")).removeRecursively();
    writeFile(userDir() + QStringLiteral("User Templates/ASSET-A4-50x25.qzt"), "mine");
    const TStockInstall beside = InstallStockCatalogue(kStock);
    EXPECT_TRUE(beside.Installed);
    // One file less than the whole stock, because the user's template stays in place of the stock
    // file of that name.
    EXPECT_EQ(beside.Files, stockFiles.size() - 1);
    EXPECT_EQ(readFile(userDir() + QStringLiteral("User Templates/ASSET-A4-50x25.qzt")), QByteArray("mine"));
}

// The browser over the installed stock: no error, a tile per family, the
// thermal stock under "Thermal Printer", every template usable.
TEST_F(StockCatalogueTest, TheBrowserShowsTheInstalledStock)
{
    ASSERT_TRUE(InstallStockCatalogue(kStock).Installed);
    SetFeature(swThermal, true); // as the program's own brand has it
    TFormBrowser browser;
    browser.FShowProgress = false;
    browser.InitBrowser();
    // The fixture collects messages in prompts instead of showing them, so an empty list means
    // that the browser had nothing to report.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    QList<QJsonObject> templates;
    collectTemplates(parsedCatalogue(kStock + QStringLiteral("/Templates.xml"))[QStringLiteral("items")].toArray(),
                     templates);
    // The expected number comes from Python's reading of the shipped file, so the browser's own
    // parser is not checked against itself.
    EXPECT_EQ(browser.CountUsableTemplates, templates.size());
    // The tree is written as one string: the children of a tile stand in braces after its caption
    // and the template file in square brackets.
    const QString tree = TileTree(browser.ImageMenu->Base());
    EXPECT_TRUE(tree.startsWith(QStringLiteral("Cable wraps{Laser Printer{A4 wrap 25.4 x 38.1 mm[WRAP-A4-25x38.qzt]")))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("Thermal Printer{Roll 50 mm, asset 50 x 25 mm[ROLL-50-ASSET-50x25.qzt], "
                                             "Roll 104 mm, asset 100 x 50 mm[ROLL-104-ASSET-100x50.qzt]}")))
        << tree.toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("Special Templates"))) << "no templates of the user's yet";

    // A template the user saves into the folder appears under "Special
    // Templates" at the next start.
    WriteTemplate(QStringLiteral("../User Templates/MY-OWN.qzt"), QStringLiteral("Mine"), QStringLiteral("Own"),
                  QStringLiteral("MY-OWN"));
    // A second browser stands for the next start, since the first had read the folder before the
    // new file was there.
    TFormBrowser next;
    next.FShowProgress = false;
    next.InitBrowser();
    EXPECT_TRUE(TileTree(next.ImageMenu->Base()).contains(QStringLiteral("Special Templates{MY-OWN[MY-OWN.qzt]}")))
        << TileTree(next.ImageMenu->Base()).toStdString();

    QDir().mkpath(kShots);
    next.show();
    next.ResetBrowser();
    QApplication::processEvents();
    SaveShot(next, QStringLiteral("first-use-shots/browser-top.png"));
    // Finds a tile by its caption, with line breaks and repeated blanks in the label reduced to
    // single blanks. It returns right after the click, because the click opens another level and
    // the labels being walked through may then be different ones.
    auto click = [&next](const QString& caption) {
        for (int i = 0; i < next.ImageMenu->Images().Count(); ++i)
            if (next.ImageMenu->Images().Label(i)->text().simplified() == caption) {
                QTest::mouseClick(next.ImageMenu->Images().Label(i), Qt::LeftButton);
                QApplication::processEvents();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(click(QStringLiteral("Cable wraps")));
    ASSERT_TRUE(click(QStringLiteral("Laser Printer")));
    EXPECT_EQ(next.HeaderText(), QStringLiteral("Cable wraps - Laser"));
    SaveShot(next, QStringLiteral("first-use-shots/browser-wraps-laser.png"));
    next.hide();
}

// The real program on an empty home folder: the first start installs the
// stock and shows its main window without any message (a message box would
// hold the start until the time-out).
TEST(StockCatalogueFirstStart, TheRealProgramStartsCleanOnAnEmptyHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables would point the program at folders of the test run. Without them it has to
    // work out its folders from the home folder, as for a real new user.
    for (const char* name : {"QV_USER_DIR", "QV_SHARED_DATA_DIR", "QV_REGISTRY_DIR", "QV_DATA_DIR"})
        env.remove(QLatin1String(name));
    const QString h = home.path();
    // Home, configuration, data and cache all lie under the temporary folder. The search through
    // it below therefore sees what the program writes there, and the folders of the person running
    // the test stay out of it.
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    QDir().mkpath(h + QStringLiteral("/run"));
    // The runtime folder has to be open to its owner only; Qt complains about one with wider
    // permissions.
    QFile::setPermissions(h + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QV_REPORT_FIRST_SHOW"), QStringLiteral("1"));
    const ProgramRun r = runProgram(QStringLiteral(QV_BIN_DIR "/quibrel-vextane"), {QStringLiteral("-NOSPLASH+")}, env, 90000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("first-show"))) << r.out.toStdString();
    const QStringList files = filesUnder(h);
    // The catalogue is looked for by the end of its path, so the test does not fix where below the
    // home folder it lies. Finding exactly one also rules out a second copy somewhere else.
    const QStringList catalogues = files.filter(QRegularExpression(QStringLiteral("Software/Templates\\.xml$")));
    ASSERT_EQ(catalogues.size(), 1) << files.join('\n').toStdString();
    EXPECT_EQ(readFile(h + catalogues[0]), readFile(kStock + QStringLiteral("/Templates.xml")));
    EXPECT_FALSE(files.filter(QStringLiteral("User Templates/ASSET-A4-50x25.qzt")).isEmpty());
    EXPECT_FALSE(files.filter(QStringLiteral("Browser/Product/ASSET-A4-50x25.png")).isEmpty());
    // The log may be missing, and then the loop has nothing to do. When there is one, only the two
    // faults named here fail the test.
    for (const QString& log : files.filter(QStringLiteral("Error.log"))) {
        const QByteArray text = readFile(h + log);
        EXPECT_FALSE(text.contains("Template browser") || text.contains("EOutOfResources")) << text.toStdString();
    }
}

namespace {

// A new user's first jobs: the stock installed into empty folders, New Job
// through the real browser and data-entry windows, printed to PDF and to a
// captured thermal queue.
class StockNewJobTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The counter gives each test in this process its own folder, and leftovers of an earlier
        // run are removed, so each job starts as a new user's.
        static int n = 0;
        root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("shell-stock-job-%1").arg(++n));
        QDir(root).removeRecursively();
        // The folders are redirected and the cache reset before the install, which would otherwise
        // write to the folders used before. The base SetUp comes after it, so the main window
        // finds the stock already in place.
        qputenv("QV_USER_DIR", (root + QStringLiteral("/user/")).toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
        ResetDataFolderCache();
        ASSERT_TRUE(InstallStockCatalogue(kStock).Installed);
        ShellTest::SetUp();
        SetFeatures(TFeatureSet{swVivor}, fmRemove);
        SetFeatures(TFeatureSet{swThermal}, fmAdd);
        SetDataEntryKeyboardQuery([] { return Qt::AltModifier; });
        InstallMainJobCommands(*main);
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        // The global only borrows the window that the fixture owns, so it has to be set again
        // whenever browser is replaced.
        FormBrowser = browser.get();
        AppOptions() = TAppOptions();
        // The capturing spooler keeps what is printed in memory, where the thermal test reads it
        // back. The queue name has to be the same in the spooler, the thermal driver and the main
        // window's port.
        spooler = std::make_shared<plat::CaptureSpooler>();
        spooler->addPrinter(QStringLiteral("QvThermal"));
        plat::setDefaultSpooler(spooler);
        ThermalPrinter::SetSpoolerPrinterName(QStringLiteral("QvThermal"));
        main->FPort = QStringLiteral("QvThermal");
        WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ThermalInitDelay"), QStringLiteral("0"));
        printClock.Install();
        // Emptied here and again in TearDown, so that a dialog hook set by one test never answers
        // for another.
        PrintStockHooks() = {};
        PrintCommandHooks() = {};
        QDir().mkpath(kShots);
    }
    void TearDown() override
    {
        // The global is cleared before its window is destroyed, so nothing can reach the dead
        // browser through it while the rest is taken down.
        FormBrowser = nullptr;
        browser.reset();
        SetDataEntryKeyboardQuery(nullptr);
        ShellTest::TearDown();
        printClock.Restore();
        plat::setDefaultSpooler(nullptr);
        ThermalPrinter::SetSpoolerPrinterName(QString());
        PrintStockHooks() = {};
        PrintCommandHooks() = {};
        AppOptions() = TAppOptions();
        // The variables are removed before the cache is reset, so that the next lookup works out
        // the folders afresh without them.
        qunsetenv("QV_USER_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        ResetDataFolderCache();
    }

    // Clicks the tiles of these captions in turn once the browser shows.
    void chooseTiles(const QStringList& captions, const QString& shot)
    {
        // Only registers the work and returns; the clicks run later, when the browser is open as a
        // modal window. The lambda therefore takes copies of the captions and the picture name.
        qvtest::WhenModal<TFormBrowser>([captions, shot](TFormBrowser& w) {
            QApplication::processEvents();
            for (const QString& caption : captions) {
                bool found = false;
                // The loop stops as soon as the tile is found, because the click changes the level
                // and with it the labels and their count.
                for (int i = 0; i < w.ImageMenu->Images().Count() && !found; ++i)
                    if (w.ImageMenu->Images().Label(i)->text().simplified() == caption) {
                        found = true;
                        // The picture is taken just before the last click, while the chosen tile
                        // is still in view. An empty name means that no picture is wanted.
                        if (caption == captions.last() && !shot.isEmpty())
                            w.grab().save(kShots + shot);
                        QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                        QApplication::processEvents();
                    }
                if (!found) {
                    QStringList shown;
                    for (int i = 0; i < w.ImageMenu->Images().Count(); ++i)
                        shown << w.ImageMenu->Images().Label(i)->text();
                    ADD_FAILURE() << "no tile " << caption.toStdString() << " among " << shown.join('|').toStdString();
                    // Without the cancel the browser would stay open and the test would hang in
                    // its modal loop. The captions on show are reported first, so the failure
                    // explains itself.
                    w.SetModalResult(plat::mrCancel);
                    return;
                }
            }
        });
    }

    void typeAndFinish(const QStringList& lines, const QString& shot)
    {
        // Like chooseTiles this only registers the work, so the lines are copied. The fixture
        // itself is captured because fieldInfo has to outlast the window.
        qvtest::WhenModal<TfrmDataEntry>([lines, shot, this](TfrmDataEntry& w) {
            QApplication::processEvents();
            TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
            ASSERT_NE(line, nullptr);
            auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
            w.activateWindow();
            memo->setFocus();
            for (int i = 0; i < lines.size(); ++i) {
                // Return is pressed between lines and not after the last, so three lines take two
                // key presses and leave no empty fourth line behind.
                if (i > 0)
                    QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, lines[i]);
            }
            // The heading changes from the bare word "Output" once the typed text has been taken
            // up. Only then is the buffer's timer routine run directly, which spares waiting for
            // it, and the size label read.
            WaitFor([&] { return w.OutputHeaderText() != QStringLiteral("Output"); });
            w.RunBufferTimer();
            if (auto* build = dynamic_cast<TfrmBuild*>(w.Editor()))
                fieldInfo = build->fFieldInfoLabel->text();
            w.grab().save(kShots + shot);
            QTest::mouseClick(w.btnFinish, Qt::LeftButton);
        });
    }

    // New Job from the tiles, the lines typed; then, as the label editor
    // would, a Code 128 of each label's value under its text.
    void newJob(const QStringList& tiles, const QStringList& lines, const QString& name)
    {
        // Both handlers have to be registered before the command is triggered, because New Job
        // opens the browser and then the data entry as modal windows, and nothing after the
        // trigger runs while they are open.
        chooseTiles(tiles, name + QStringLiteral("-browser.png"));
        typeAndFinish(lines, name + QStringLiteral("-data-entry.png"));
        main->Action(QStringLiteral("actFileNew"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
        // The build panel names the size the line's text is drawn at, and
        // the session logged nothing.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(" = \\S.* [1-9][0-9]*pt")).match(fieldInfo).hasMatch())
            << fieldInfo.toStdString();
        // Compares with an empty array, so a log that was never written passes too.
        EXPECT_EQ(readFile(GetUserDataFolder() + QStringLiteral("Error.log")), QByteArray());
        TJobSet* job = CurrentJob();
        ASSERT_TRUE(job && job->TemplateExists());
        TLabelDefinitionSet* defs = job->Labelset->LabelDefinitionSet;
        ASSERT_GT(defs->NumOfLabelDefinitions(), 0);
        for (int i = 0; i < defs->NumOfLabelDefinitions(); ++i) {
            TLabelDefinition* d = defs->GetLabelDefinition(i);
            ASSERT_GT(d->NumOfFields(), 0);
            TQzBaseField* text = d->FieldSet->getField(0);
            // The text gets a third of the label's height and the symbol the part from two fifths
            // down. On a label of 100 x 50 mm the text is 16666 high, and the symbol starts at
            // 5000, 20000 and is 90000 wide and 25000 high, so it ends 5000 short of the right and
            // bottom edges.
            text->SetmuHeight(d->muHeight / 3);
            // The text was fitted to its old height, so it is fitted again after the change.
            TLabelDefinitionSetHelper::RefitField(*defs, *text);
            // The symbol gets no text of its own. Sharing the counter name of the text field gives
            // it that field's value, so each label encodes the line typed for it.
            d->MakeBarCodeField(d->muWidth / 20, d->muHeight * 2 / 5, d->muWidth * 9 / 10, d->muHeight / 2, QString(),
                                bcCode128)
                ->SetCounterName(text->CounterName());
        }
        ASSERT_TRUE(WaitForRedraw());
        SaveShot(QStringLiteral("first-use-shots/") + name + QStringLiteral("-job.png"));
    }

    std::unique_ptr<TFormBrowser> browser;
    // Shared with the platform layer, which is handed the same object as its default spooler. The
    // tests keep this pointer to read the printed documents.
    std::shared_ptr<plat::CaptureSpooler> spooler;
    QString fieldInfo;
    QString root;
    VirtualPrintClock printClock;
};

} // namespace

TEST_F(StockNewJobTest, AnA4StockJobPrintsToPdfWithItsSymbols)
{
    newJob({QStringLiteral("Asset labels"), QStringLiteral("Laser Printer"), QStringLiteral("A4 asset 70 x 37 mm")},
           {QStringLiteral("CAB-01"), QStringLiteral("CAB-02"), QStringLiteral("CAB-03")}, QStringLiteral("a4"));
    EXPECT_EQ(CurrentJob()->TemplateSet->FQzPartNum, QStringLiteral("ASSET-A4-70x37"));
    EXPECT_FALSE(CurrentJob()->GetThermal());
    // The check comes after the job was made, so that part is tested even where the tool is not
    // installed; only the printing is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QV_SKIP_UNLESS_CI("pdftoppm (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    // Stands in for the print dialog: it turns the printer into a PDF writer and returns true, as
    // if the user had accepted. The full page makes positions count from the corner of the paper,
    // which the crops below depend on.
    PrintCommandHooks().PrintDialog = [pdf](QPrinter& p, TPrintDialogValues&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(200);
        p.setFullPage(true);
        return true;
    };
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_TRUE(QFileInfo(pdf).size() > 0) << prompts.join('|').toStdString();
    // Only page 1 is drawn, at the 200 dots per inch that the crops reckon with. The tool adds the
    // page number to the name, without leading zeros as long as the document has fewer than ten
    // pages, hence page-1.png.
    const ProgramRun ppm = runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
                                                            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                            QStringLiteral("-png"), pdf, dir.filePath("page")});
    ASSERT_EQ(ppm.exitCode, 0) << ppm.err.toStdString();
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    page.save(kShots + QStringLiteral("a4-printed-page.png"));
    // Each label of the first row (70 x 37 mm from 0, 0.5 mm) read alone:
    // zxing-cpp's search for many symbols on one page can assert.
    const double px = 200 / 25.4;
    const char* values[] = {"CAB-01", "CAB-02", "CAB-03"};
    // One millimetre is about 7.87 pixels, so the second label starts at pixel 551 and the third
    // at 1102. The crop is 38 mm or 299 pixels high, just enough for a label that ends at 37.5 mm.
    for (int c = 0; c < 3; ++c) {
        const QStringList codes =
            stockCode128In(page.copy(QRect(int(c * 70 * px), 0, int(70 * px), int(38 * px))));
        EXPECT_TRUE(codes.contains(QLatin1String(values[c]))) << codes.join(',').toStdString();
    }
}

// The shipped panel stock opens its designer: the order code of the template
// chooses the editor the data entry hosts, and the designer reads its roll
// from it. (A fresh browser each: it opens where it was left.)
TEST_F(StockNewJobTest, TheDesignerStockOpensThePanelDesigners)
{
    const struct {
        QString family, caption, partNumber;
        bool patchPanel;
    } stocks[] = {
        {QStringLiteral("Patch-panel strips"), QStringLiteral("Roll 50 mm, patch-panel designer"),
         QStringLiteral("PP/K4-09/50X2TW"), true},
        {QStringLiteral("Terminal-block strips"), QStringLiteral("Roll 100 mm, terminal-block designer"),
         QStringLiteral("TB/G3-12/100TW"), false},
    };
    for (const auto& stock : stocks) {
        SCOPED_TRACE(stock.partNumber.toStdString());
        // The roll table and the panel job are shared by the whole process, so both are reset for
        // each round; otherwise the second designer could start with what the first one left.
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        FormBrowser = browser.get();
        chooseTiles({stock.family, QStringLiteral("Thermal Printer"), stock.caption}, QString());
        QString editor;
        int32_t rollMu = 0;
        // Capturing by reference works here because the command is triggered and waited for within
        // the same round, while these variables still exist.
        qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            QApplication::processEvents();
            // The type of the hosted editor tells which designer was opened. With any other editor
            // the name stays empty and the comparison below fails.
            if (auto* pp = dynamic_cast<TfrmPatchPanel*>(w.Editor())) {
                editor = QStringLiteral("TfrmPatchPanel");
                rollMu = pp->LabelDesigner().RollHeightMu();
            } else if (auto* tb = dynamic_cast<TfrmTerminalBlock*>(w.Editor())) {
                editor = QStringLiteral("TfrmTerminalBlock");
                rollMu = tb->LabelDesigner().RollHeightMu();
            }
            // The order code holds slashes, which cannot be part of a file name, so only its first
            // section, PP or TB, is used.
            w.grab().save(kShots + stock.partNumber.section(QLatin1Char('/'), 0, 0) + QStringLiteral("-designer.png"));
            // Closes the data entry without finishing, since only the choice of editor and the
            // roll are of interest here.
            w.reject();
        });
        main->Action(QStringLiteral("actFileNew"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
        EXPECT_EQ(editor, stock.patchPanel ? QStringLiteral("TfrmPatchPanel") : QStringLiteral("TfrmTerminalBlock"));
        // The designers give the roll height in thousandths of a millimetre, so 50000 and 100000
        // are the 50 mm and 100 mm of the two captions.
        EXPECT_EQ(rollMu, stock.patchPanel ? 50000 : 100000);
        EXPECT_EQ(readFile(GetUserDataFolder() + QStringLiteral("Error.log")), QByteArray());
    }
    TPanelJob::InitJob();
}

TEST_F(StockNewJobTest, AThermalStockJobPrintsWithItsSymbols)
{
    newJob({QStringLiteral("Asset labels"), QStringLiteral("Thermal Printer"),
            QStringLiteral("Roll 104 mm, asset 100 x 50 mm")},
           {QStringLiteral("RACK-7"), QStringLiteral("RACK-8")}, QStringLiteral("thermal"));
    ASSERT_TRUE(CurrentJob()->GetThermal());
    // The catalogue's printer settings reached the job.
    EXPECT_EQ(CurrentJob()->TemplateSet->GetDarkness(), 23);
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Triggering the print opens the options form modally and does not return until it is closed,
    // so a timer looks for it from inside that loop and presses OK. It is stopped before the press
    // so that it cannot fire again meanwhile, and is deleted later because it is still sending its
    // own signal.
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            o->btnOKClick();
        }
    });
    timer->start();
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    QByteArray stream;
    // The job may reach the queue as more than one document, so all of them are joined in order
    // before decoding.
    for (const auto& d : spooler->documents())
        stream += d.bytes();
    ASSERT_FALSE(stream.isEmpty()) << prompts.join('|').toStdString();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("stream.dpl")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stream);
    // Closing writes out what is still buffered; the script is another process and would otherwise
    // read a short file.
    f.close();
    const ProgramRun r = runProgram(QStringLiteral("python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"),
                                                         f.fileName(), dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList codes;
    // The script prints a list with the path of each picture it drew from the printer stream. The
    // symbols of all of them are collected, so the test does not depend on which picture holds
    // which label.
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
        const QImage picture(v.toObject()[QStringLiteral("file")].toString());
        ASSERT_FALSE(picture.isNull());
        picture.save(kShots + QStringLiteral("thermal-printed-page.png"));
        codes << code128InBands(picture, 3);
    }
    for (const char* v : {"RACK-7", "RACK-8"})
        EXPECT_TRUE(codes.contains(QLatin1String(v))) << codes.join(',').toStdString();
}
