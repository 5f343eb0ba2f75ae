// The print command end to end: thermal jobs into the capture spooler or
// print files (pages carved out by an independent DPL reader), page-printer
// jobs into PDF (pdfinfo, pdftoppm and zxing-cpp), the questions, cancel
// and abort paths, double-sided runs and the label-stock steps in order.
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/VirtualPrintClock.h"

#include "tests/barcodes/Decode2D.h"

#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/bmp.h"
#include "foundation/Features.h"
#include "foundation/TimeTrack.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"
#include "platform/spooler/CaptureSpooler.h"
#include "printing/CitizenPrinter.h"
#include "printing/ui/FormOptions.h"
#include "printing/ui/DblRetry.h"
#include "printing/Material.h"
#include "printing/PausedQueue.h"
#include "printing/PrintShellHooks.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "shell/MainJobCommands.h"
#include "document/JobQueries.h"
#include "shell/MainPrint.h"
#include "shell/PrintStockHooks.h"
#include "platform/spooler/CupsSpooler.h"
#include "tests/support/TestSupport.h"
// The private CUPS server of the printing tests.
#include "tests/printing/CupsTestSupport.cpp"
#include "tools/qv-job/JobTool.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPrintDialog>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

const QString kQueue = QStringLiteral("QvThermal");
const QString kQueue2 = QStringLiteral("QvThermal2");

struct RunResult {
    int exitCode = -1;
    QString out, err;
};

RunResult runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    RunResult r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The page pictures of a DPL stream as the independent reader carves them
// into outDir (their files in order); false when it finds none readable.
bool dplPictureFiles(const QByteArray& stream, const QString& outDir, QStringList& files, QString* error = nullptr)
{
    const QString file = QDir(outDir).filePath(QStringLiteral("stream.dpl"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size())
        return false;
    f.close();
    const RunResult r = runTool(QStringLiteral("python3"),
                                {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), file, outDir});
    if (r.exitCode != 0) {
        if (error)
            *error = r.err;
        return false;
    }
    for (const QJsonValue page : QJsonDocument::fromJson(r.out.toUtf8()).array())
        files << page.toObject().value(QStringLiteral("file")).toString();
    return true;
}

// The number of page pictures of a DPL stream.
int dplPictures(const QByteArray& stream, QString* error = nullptr)
{
    QTemporaryDir dir;
    QStringList files;
    return dplPictureFiles(stream, dir.path(), files, error) ? int(files.size()) : -1;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList code128In(const QImage& image) { return decode2d::ZxingCode128Texts(image); }

// Runs fn on the options window once it shows modally.
void OnOptionsWindow(std::function<void(TFormOptions&)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(*o);
        }
    });
    timer->start();
}

class MainPrintTest : public ShellTest {
public:
    using ShellTest::answers;

    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        spooler = std::make_shared<plat::CaptureSpooler>();
        spooler->addPrinter(kQueue);
        spooler->addPrinter(kQueue2);
        plat::setDefaultSpooler(spooler);
        ThermalPrinter::SetSpoolerPrinterName(kQueue);
        // The printer needs no warming up in a capture.
        WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ThermalInitDelay"), QStringLiteral("0"));
        LastSetupSent.clear();
        printClock.Install();
        PrintStockHooks() = {};
        PrintCommandHooks() = {};
        PrintStockHooks().Log = [this](int32_t count, int32_t, const QString&, TMaterial&, int type, int32_t) {
            calls << QStringLiteral("Log");
            logged << QPair<int, int>(count, type);
        };
        SetDialogAutomation([this](TfrmConfirm& d) {
            const QString prompt = d.GetPrompt().simplified();
            prompts << prompt;
            if (onDialog)
                if (const int r = onDialog(prompt, d))
                    return r;
            return answers.isEmpty() ? DefaultButtonResult(d) : answers.takeFirst();
        });
        main->FPort = kQueue;
        main->FPort2 = kQueue2;
        keptFileDialog = TFormOptions::PrintToFileDialog();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        printClock.Restore();
        plat::setDefaultSpooler(nullptr);
        ThermalPrinter::SetSpoolerPrinterName(QString());
        PrintStockHooks() = {};
        PrintCommandHooks() = {};
        TFormOptions::PrintToFileDialog() = keptFileDialog;
        ProgramThermalOptions().SetRFIDTag(nullptr);
    }

    // A job of the sample layout written by the job model and opened.
    void OpenSample(const char* name, int labels, bool thermal, const std::function<void(TJobSet&)>& adjust = {})
    {
        const QString path = QDir(qvtest::sandboxDir()).filePath(QString::fromLatin1(name));
        {
            TJobSet job(nullptr);
            jobtool::MakeSampleJob(job, labels, thermal);
            if (adjust)
                adjust(job);
            ASSERT_TRUE(job.SaveTofile(path));
            SetCurrentJob(nullptr);
        }
        OpenJob(path);
    }

    // The options window answers with copies and pages, then OK.
    void AnswerOptions(int copies, int endPage = 0, const std::function<void(TFormOptions&)>& more = {})
    {
        OnOptionsWindow([copies, endPage, more](TFormOptions& o) {
            o.edCopies->setText(QString::number(copies));
            if (endPage > 0) {
                plat::SetTag(o.edEndPage, std::max(endPage, plat::Tag(o.edEndPage)));
                o.edEndPage->setText(QString::number(endPage));
            }
            if (more)
                more(o);
            o.btnOKClick();
        });
    }

    void PrintToPdf(const QString& pdf, int dpi = 100)
    {
        PrintCommandHooks().PrintDialog = [this, pdf, dpi](QPrinter& p, TPrintDialogValues& v) {
            dialogs << v;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setResolution(dpi);
            p.setFullPage(true);
            return true;
        };
    }

    // The print dialog as a user leaves it for "Print to File (PDF)": not
    // full page, and the page layout's margins those of the page set-up
    // (10 points, 3.5 mm, as Qt's PDF engine keeps them).
    void PrintToPdfAsTheDialogLeavesIt(const QString& pdf)
    {
        PrintCommandHooks().PrintDialog = [this, pdf](QPrinter& p, TPrintDialogValues& v) {
            dialogs << v;
            p.setFullPage(false);
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
            return true;
        };
    }

    // A job on a shipped sheet stock: every label a text and, under it, a
    // Code 128 of its own value prefix + position (1-based) in the stock's
    // printed part; the labels of the first column come back.
    struct StockLabel {
        QString value;
        QRectF mm; // the printed part on the sheet
    };
    QList<StockLabel> OpenStockJob(const QString& stockFile, const QString& prefix)
    {
        TTemplateSet stock(nullptr);
        EXPECT_TRUE(stock.Load(QStringLiteral(QV_BIN_DIR "/Stock/User Templates/") + stockFile +
                               QStringLiteral(".qzt")));
        const TCutTemplateList* cuts = stock.GetCutTemplateList();
        const TUserTemplateList* printed = stock.GetUserTemplateListSet()->getUTL(0);
        if (!cuts || !printed || cuts->NumOfCutTemplates() == 0 || printed->Count() != cuts->NumOfCutTemplates()) {
            ADD_FAILURE() << "no labels in " << stockFile.toStdString();
            return {};
        }
        const QString list = jobtool::SampleListName(false);
        const QString path = QDir(qvtest::sandboxDir()).filePath(stockFile + QStringLiteral(".qzj"));
        QList<StockLabel> firstColumn;
        {
            TJobSet job(nullptr);
            jobtool::InitJobTool();
            SetCurrentJob(&job);
            job.MakeNewTemplate(stock.FPaperMuWidth, stock.FPaperMuHeight);
            int32_t left = stock.FPaperMuWidth;
            for (int i = 0; i < cuts->NumOfCutTemplates(); ++i)
                left = std::min(left, cuts->GetCutTemplate(i)->muLeft());
            QStringList values;
            const TBrick* first = printed->FBrickList.front();
            const int32_t w = first->GetmuWidth(), h = first->GetmuHeight();
            for (int i = 0; i < cuts->NumOfCutTemplates(); ++i) {
                const TBrick* c = cuts->GetCutTemplate(i);
                const TBrick* p = printed->FBrickList[size_t(i)];
                job.TemplateSet->MakeCutTemplate(c->muLeft(), c->muTop(), c->GetmuWidth(), c->GetmuHeight());
                job.TemplateSet->MakeUserTemplate(p->muLeft(), p->muTop(), w, h, 0, QStringLiteral("List1"));
                values << prefix + QString::number(i + 1);
                if (c->muLeft() == left)
                    firstColumn << StockLabel{values.last(), QRectF(p->muLeft() / 1000.0, p->muTop() / 1000.0,
                                                                    w / 1000.0, h / 1000.0)};
            }
            job.CounterSet->MakeNewCounter(list)->MakeNewWheel(QString())->Cogs = values;
            TLabelDefinition* d = job.MakeLabelDefinition(w, h, 0, list);
            // The text from the label's very edge, the symbol with a quiet zone.
            TQzBaseField* text = d->MakeTextField(300, 0, w - 600, h * 2 / 5, QString());
            text->SetCounterName(list);
            if (auto* t = dynamic_cast<TQzTextField*>(text))
                t->SetAlignment(QStringLiteral("Left"));
            d->MakeBarCodeField(w / 20, h * 2 / 5, w * 9 / 10, h / 2, QString(), bcCode128)->SetCounterName(list);
            for (int i = 0; i < printed->Count(); ++i) {
                const TBrick* p = printed->FBrickList[size_t(i)];
                job.MakeLabelBrick(p->muLeft(), p->muTop(), w, h, 0, list, d->UserName());
            }
            EXPECT_TRUE(job.SaveTofile(path));
            SetCurrentJob(nullptr);
        }
        OpenJob(path);
        return firstColumn;
    }

    QByteArray thermalBytes() const
    {
        QByteArray all;
        for (const auto& d : spooler->documents())
            all += d.bytes();
        return all;
    }

    std::shared_ptr<plat::CaptureSpooler> spooler;
    std::function<bool(QWidget*, QString&)> keptFileDialog;
    VirtualPrintClock printClock;
    std::function<int(const QString& prompt, TfrmConfirm& d)> onDialog;
    QStringList calls;
    QList<QPair<int, int>> logged;
    QList<TPrintDialogValues> dialogs;
};

const char* kPrePrint = "Print a test page of labels to check the positioning of the information on your labels";

// Pages x copies reach the spooler as page pictures; one usage record.
TEST_F(MainPrintTest, AThermalJobPrintsEveryPageOfEveryCopy)
{
    OpenSample("thermal three pages.qzj", 60, true);
    ASSERT_EQ(CurrentJob()->PageCount(true), 3);
    answers = {plat::mrOk}; // "&Print part/full job"
    AnswerOptions(2);
    ASSERT_TRUE(main->Action(QStringLiteral("actFilePrint"))->isEnabled());
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_TRUE(prompts.contains(QString::fromLatin1(kPrePrint))) << prompts.join('|').toStdString();
    for (const auto& d : spooler->documents())
        EXPECT_TRUE(d.ended) << d.name.toStdString();
    QString error;
    EXPECT_EQ(dplPictures(thermalBytes(), &error), 6) << error.toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first(), (QPair<int, int>(6, 2)));
    EXPECT_FALSE(PrintBusy);
    EXPECT_FALSE(ThermalRunActive);
    EXPECT_FALSE(PrintAbort);
    EXPECT_FALSE(CurrentJob()->JobInfo->FMaterial);
    EXPECT_TRUE(main->StatusPanels[2]->text().isEmpty());
}

// The Code 128 text of each label position of a sample thermal page, in
// position order ("?" where a cell holds not exactly one symbol).
QStringList sampleLabelCodes(const QImage& page, int dpi)
{
    const jobtool::SampleLayout g = jobtool::SampleGeometry(true);
    auto px = [dpi](int32_t mu) { return int(mu * double(dpi) / 25400.0 + 0.5); };
    QStringList codes;
    for (int p = 0; p < g.across * g.down; ++p) {
        // The label cell with a little of the gap around it as quiet zone.
        const QRect cell(px(g.left + (p % g.across) * g.pitchX - 1000), px(g.top + (p / g.across) * g.pitchY - 700),
                         px(g.labelW + 2000), px(g.labelH + 1400));
        const QStringList found = code128In(page.copy(cell));
        codes << (found.size() == 1 ? found.first() : QStringLiteral("?"));
    }
    return codes;
}

// A thermal print and a page print of one job carry the same labels on the
// same pages: the Code 128 symbol zxing-cpp reads in each label cell of each
// DPL picture and of each PDF page is the value the layout puts there
// (position p of page k shows 20k + p + 1).
TEST_F(MainPrintTest, AThermalAndAPagePrintOfOneJobCarryTheSamePages)
{
    for (const char* tool : {"pdftoppm", "python3"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QV_SKIP_UNLESS_CI(tool << " is not installed");
    QList<QStringList> expected;
    for (int page = 0; page < 3; ++page) {
        QStringList values;
        for (int v = page * 20 + 1; v <= page * 20 + 20; ++v)
            values << QString::number(v);
        expected << values;
    }
    OpenSample("same pages.qzj", 60, true);
    answers = {plat::mrOk};
    AnswerOptions(1);
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    QTemporaryDir dir;
    QStringList pictures;
    QString error;
    ASSERT_TRUE(dplPictureFiles(thermalBytes(), dir.path(), pictures, &error)) << error.toStdString();
    ASSERT_EQ(pictures.size(), 3);
    for (int page = 0; page < 3; ++page) {
        const QImage picture(pictures.at(page));
        // 150 mm down the roll at the printer's 200 or 300 dots per inch.
        const int dpi = int(std::lround(picture.height() * 25.4 / 150));
        EXPECT_EQ(sampleLabelCodes(picture, dpi), expected.at(page)) << "thermal page " << page + 1;
    }

    // The same job without the built-in thermal driver goes to the page printer.
    SetFeatures(TFeatureSet{swThermal}, fmRemove);
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    PrintToPdf(pdf, 203);
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    SetFeatures(TFeatureSet{swThermal}, fmAdd);
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << prompts.join('|').toStdString();
    const RunResult ppm = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                                               QStringLiteral("-png"), pdf, dir.filePath("page")});
    ASSERT_EQ(ppm.exitCode, 0) << ppm.err.toStdString();
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(sampleLabelCodes(QImage(dir.filePath(QStringLiteral("page-%1.png").arg(page + 1))), 300),
                  expected.at(page))
            << "PDF page " << page + 1;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("page-4.png"))));
}

// A page printer job into PDF: page count and size, the barcodes readable
// on the rendered page, and the print dialog's range.
TEST_F(MainPrintTest, APagePrinterJobPrintsToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QV_SKIP_UNLESS_CI("pdfinfo and pdftoppm (poppler-utils) are not installed");
    OpenSample("page three pages.qzj", 250, false);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    PrintToPdf(pdf, 150);
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].FromPage, 1);
    EXPECT_EQ(dialogs[0].ToPage, 3);
    EXPECT_EQ(dialogs[0].MaxPage, 3);
    const RunResult info = runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("(A4)"))) << info.out.toStdString();
    const RunResult ppm = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"),
                                                               QStringLiteral("-f"), QStringLiteral("2"),
                                                               QStringLiteral("-l"), QStringLiteral("2"),
                                                               QStringLiteral("-png"), pdf, dir.filePath("page")});
    ASSERT_EQ(ppm.exitCode, 0) << ppm.err.toStdString();
    const QImage page(dir.filePath(QStringLiteral("page-2.png")));
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(QV_BIN_DIR "/shell-print-pdf-page2.png"));
    const QStringList codes = code128In(page);
    EXPECT_TRUE(codes.contains(QStringLiteral("101"))) << codes.join(',').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("199"))) << codes.join(',').toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().first, 3);
}

// Print to a PDF file as the print dialog leaves the printer: one vector
// page of a 30-label sheet, small, every value as text, no picture, every
// symbol readable at a thermal printer's 203 dpi.
TEST_F(MainPrintTest, APagePrintToPdfIsVectorWithItsTexts)
{
    for (const char* tool : {"pdfimages", "pdftotext", "pdftoppm"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QV_SKIP_UNLESS_CI(tool << " (poppler-utils) is not installed");
    const auto firstColumn = OpenStockJob(QStringLiteral("ASSET-A4-50x25"), QStringLiteral("CAB-"));
    ASSERT_EQ(firstColumn.size(), 10);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    PrintToPdfAsTheDialogLeavesIt(pdf);
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << prompts.join('|').toStdString();
    EXPECT_LT(QFileInfo(pdf).size(), 50 * 1024);
    const RunResult images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_EQ(images.exitCode, 0) << images.err.toStdString();
    // Only the two header lines: no picture at all, JPEG or other.
    EXPECT_EQ(images.out.trimmed().split(QLatin1Char('\n')).size(), 2) << images.out.toStdString();
    const RunResult text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList words = text.out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList codes;
    {
        const RunResult ppm = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"),
                                                                   QStringLiteral("-png"), pdf, dir.filePath("page")});
        ASSERT_EQ(ppm.exitCode, 0) << ppm.err.toStdString();
        codes = code128In(QImage(dir.filePath(QStringLiteral("page-1.png"))));
    }
    for (int i = 1; i <= 30; ++i) {
        const QString value = QStringLiteral("CAB-") + QString::number(i);
        EXPECT_TRUE(words.contains(value)) << value.toStdString() << " in " << text.out.toStdString();
        EXPECT_TRUE(codes.contains(value)) << value.toStdString() << " among " << codes.join(',').toStdString();
    }
}

// What is designed to the sheet's edge prints there: the first column of
// every shipped A4 and Letter sheet, text and symbol, into PDF as the
// print dialog leaves the printer.
TEST_F(MainPrintTest, TheFirstColumnOfEveryShippedSheetPrintsWhole)
{
    for (const char* tool : {"pdftotext", "pdftoppm"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QV_SKIP_UNLESS_CI(tool << " (poppler-utils) is not installed");
    QFile table(QStringLiteral(QV_SOURCE_DIR "/resources/catalogue/stock.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int sheets = 0;
    // The page as vectors, then as the page bitmap a raster printer gets
    // (switch BITMAP): both from the sheet's corner.
    for (const bool bitmap : {false, true})
    for (table.seek(0); !table.atEnd();) {
        if (bitmap)
            SetFeatures(TFeatureSet{swBitmapPreview}, fmAdd);
        const QStringList row = QString::fromUtf8(table.readLine()).trimmed().split(QLatin1Char('\t'));
        if (row.size() < 5 || row[3] != QLatin1String("Laser") ||
            (row[4] != QLatin1String("210x297") && row[4] != QLatin1String("215.9x279.4")))
            continue;
        SCOPED_TRACE(row[0].toStdString() + (bitmap ? " as a bitmap" : " as vectors"));
        ++sheets;
        const auto firstColumn = OpenStockJob(row[0], QStringLiteral("C"));
        ASSERT_FALSE(firstColumn.isEmpty());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        PrintToPdfAsTheDialogLeavesIt(pdf);
        answers = {plat::mrOk};
        main->Action(QStringLiteral("actFilePrint"))->trigger();
        ASSERT_TRUE(QFileInfo(pdf).isFile()) << prompts.join('|').toStdString();
        const RunResult text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        const QStringList words = text.out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const RunResult ppm = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"),
                                                                   QStringLiteral("-f"), QStringLiteral("1"),
                                                                   QStringLiteral("-l"), QStringLiteral("1"),
                                                                   QStringLiteral("-png"), pdf, dir.filePath("page")});
        ASSERT_EQ(ppm.exitCode, 0) << ppm.err.toStdString();
        const QImage page(dir.filePath(QStringLiteral("page-1.png")));
        ASSERT_FALSE(page.isNull());
        // Each label read alone, with the sheet around it out to 3 mm.
        const double px = 203 / 25.4;
        for (const StockLabel& label : firstColumn) {
            const QRectF around = label.mm.adjusted(-3, -3, 3, 3);
            const QRect cell = QRect(int(around.left() * px), int(around.top() * px), int(around.width() * px),
                                     int(around.height() * px))
                                   .intersected(page.rect());
            const QStringList codes = code128In(page.copy(cell));
            if (!bitmap) {
                EXPECT_TRUE(words.contains(label.value)) << label.value.toStdString() << " in " << text.out.toStdString();
            }
            // The text's first letter, from 0.3 mm inside the label's edge,
            // is on the page: ink in the label's first 3 mm.
            const QRect edge(int((label.mm.left() + 0.1) * px), int(label.mm.top() * px), int(2.9 * px),
                             int(label.mm.height() * 0.4 * px));
            int ink = 0;
            for (int y = edge.top(); y <= edge.bottom() && y < page.height(); ++y)
                for (int x = std::max(0, edge.left()); x <= edge.right() && x < page.width(); ++x)
                    ink += qGray(page.pixel(x, y)) < 128;
            EXPECT_GT(ink, 10) << label.value.toStdString() << ": nothing printed in the label's first 3 mm";
            EXPECT_TRUE(codes.contains(label.value))
                << label.value.toStdString() << " among " << codes.join(',').toStdString();
        }
    }
    EXPECT_GE(sheets, 2 * 14);
}

// A page printer's own margins are told before printing: the labels that
// reach into them, none for a PDF file or labels clear of them.
TEST_F(MainPrintTest, LabelsInThePrintersMarginsAreNamed)
{
    struct Case {
        const char* stock;
        QMarginsF margins;
        const char* named; // empty: no warning
    } cases[] = {
        {"ASSET-A4-70x37", QMarginsF(4.2, 4.2, 4.2, 4.2), "18 labels of the 24 on this sheet reach"},
        {"ASSET-A4-70x37", QMarginsF(0, 0, 0, 0), ""},
        {"ASSET-A4-70x37", QMarginsF(0, 0.4, 0, 0.4), ""},
        {"ASSET-A4-70x37", QMarginsF(0, 1.0, 0, 0), "3 labels of the 24 on this sheet reach"},
        {"ASSET-A4-50x25", QMarginsF(4.2, 4.2, 4.2, 4.2), ""},
        {"PANEL-A4-24P", QMarginsF(10, 0, 0, 0), "22 labels of the 22 on this sheet reach"},
        {"FLAG-A4-80x25", QMarginsF(0, 13.6, 0, 0), "2 labels of the 20 on this sheet reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        OpenStockJob(QLatin1String(c.stock), QStringLiteral("M"));
        const QString told = LabelsInUnprintableMargins(*CurrentJob(), c.margins);
        if (!*c.named)
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        else
            EXPECT_TRUE(told.startsWith(QLatin1String(c.named))) << told.toStdString();
    }
    QPrinter file;
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    EXPECT_TRUE(UnprintableMarginsMM(file).isNull());
    EXPECT_TRUE(VectorPageDevice(file));
}

// A long run shows its progress; its Cancel stops the run after the page
// being printed and charges only the pages printed.
TEST_F(MainPrintTest, ALongRunShowsItsProgressAndCancels)
{
    OpenSample("page progress.qzj", 250, false);
    QTemporaryDir dir;
    PrintToPdf(dir.filePath(QStringLiteral("progress.pdf")));
    answers = {plat::mrOk};
    QStringList shown;
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<QProgressDialog*>(w); p && p->isVisible()) {
                shown << p->labelText();
                timer->stop();
                timer->deleteLater();
                p->cancel();
                return;
            }
    });
    timer->start();
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QLatin1String(" of 3"))) << shown.first().toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_LT(logged.first().first, 3);
    EXPECT_FALSE(PrintAbort);
    EXPECT_FALSE(PrintBusy);
}

// The thermal "Printer port" is the one last printed on, whatever port the
// stock's template names (none): the second run shows it and prints there.
TEST_F(MainPrintTest, TheThermalPortIsTheLastOnePrintedOn)
{
    // The settings this test changes go back as they were: later tests
    // print on the ports they name.
    const QString key = QStringLiteral("settings\\Options");
    struct Kept {
        QString key, name, value;
        ~Kept() { WriteRegString(0, key, name, value); }
    } keptLocate{key, QStringLiteral("PrinterAutoLocate"), ReadRegString(0, key, QStringLiteral("PrinterAutoLocate"), QStringLiteral("1"))},
        keptPort{key, QStringLiteral("ThermalPrintDevice"),
                 ReadRegString(0, key, QStringLiteral("ThermalPrintDevice"), QStringLiteral("USB001:"))};
    main->FPort.clear(); // no printer located, and none searched for
    WriteRegString(0, key, QStringLiteral("PrinterAutoLocate"), QStringLiteral("0"));
    WriteRegString(0, key, QStringLiteral("ThermalPrintDevice"), QString());
    OpenSample("port remembered.qzj", 20, true);
    // The stock's port is none of this desktop's.
    ASSERT_EQ(CurrentJob()->TemplateSet->ThermOpts()->Port, QStringLiteral("USB001"));
    // The window's answer lives with the test: a run that shows no window
    // leaves nothing behind for the next test.
    QStringList shown;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
            answer.stop();
            shown << o->cboThermConnect->currentText();
            o->cboThermConnect->setCurrentIndex(o->cboThermConnect->findText(kQueue2));
            o->btnOKClick();
        }
    });
    for (int run = 0; run < 2; ++run) {
        answers = {plat::mrOk};
        answer.start();
        main->Action(QStringLiteral("actFilePrint"))->trigger();
        answer.stop();
        ASSERT_EQ(shown.size(), run + 1) << prompts.join('|').toStdString() << " thermal " << CurrentJob()->GetThermal()
                                         << " switch " << HasFeature(swThermal);
    }
    EXPECT_EQ(shown.at(1), kQueue2) << "first run showed " << shown.at(0).toStdString();
    QStringList queues;
    for (const auto& d : spooler->documents())
        queues << d.printer;
    EXPECT_FALSE(queues.isEmpty());
    EXPECT_FALSE(queues.contains(kQueue)) << queues.join(',').toStdString();
}

// Once through a real spooler: a private CUPS server's raw queue on a file.
TEST_F(MainPrintTest, AThermalJobReachesAPrivateCupsQueue)
{
    PrivateCups cups;
    QString why;
    if (!cups.start(why)) {
        cups.stop();
        QV_SKIP_UNLESS_CI("private cupsd cannot run here: " << why.toStdString());
    }
    auto spool = std::make_shared<plat::CupsSpooler>(cups.socket);
    plat::setDefaultSpooler(spool);
    ThermalPrinter::SetSpoolerPrinterName(kCupsTestQueue);
    main->FPort = kCupsTestQueue;
    OpenSample("cups.qzj", 40, true);
    answers = {plat::mrOk};
    AnswerOptions(1);
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    int pictures = -1;
    for (int i = 0; i < 400 && pictures != 2; ++i) {
        QThread::msleep(50);
        pictures = dplPictures(PrivateCups::read(cups.output));
    }
    EXPECT_EQ(pictures, 2) << cups.readLog().toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().first, 2);
    plat::setDefaultSpooler(nullptr);
    cups.stop();
}

// A paused CUPS queue is told before anything is sent, on the thermal
// printer and on a page printer: cancelled, no job is left in it; printed
// anyway, the jobs wait there. A running queue asks nothing.
TEST_F(MainPrintTest, PrintingToAPausedCupsQueueSaysSo)
{
    // Qt prints to the server the environment names: set before anything asks.
    const QByteArray server = qgetenv("CUPS_SERVER");
    PrivateCups cups;
    QString why;
    if (!cups.start(why)) {
        cups.stop();
        QV_SKIP_UNLESS_CI("private cupsd cannot run here: " << why.toStdString());
    }
    qputenv("CUPS_SERVER", cups.socket.toLocal8Bit());
    const QString paused = QStringLiteral("QvPaused");
    ASSERT_TRUE(cups.addQueue(paused, cups.dir->filePath(QStringLiteral("out/paused.prn"))));
    ASSERT_TRUE(cups.disable(paused));
    auto spool = std::make_shared<plat::CupsSpooler>(cups.socket);
    plat::setDefaultSpooler(spool);
    const QString question = PausedQueueQuestion(paused).simplified();
    const struct {
        const char* what;
        bool thermal;
        QString queue;
        int answer;
        int waiting; // jobs left in the paused queue
    } cases[] = {
        {"thermal, running queue", true, kCupsTestQueue, 0, 0},
        {"thermal, paused, cancelled", true, paused, plat::mrCancel, 0},
        {"thermal, paused, printed anyway", true, paused, plat::mrOk, 2},
        {"page printer, paused, cancelled", false, paused, plat::mrCancel, 0},
        {"page printer, paused, printed anyway", false, paused, plat::mrOk, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cups.run(QStandardPaths::findExecutable(QStringLiteral("cancel")), {QStringLiteral("-a"), paused});
        LastSetupSent.clear();
        OpenSample(c.thermal ? "paused thermal.qzj" : "paused page.qzj", 20, c.thermal);
        prompts.clear();
        logged.clear();
        answers = {plat::mrOk};
        if (c.answer)
            answers << c.answer;
        if (c.thermal) {
            ThermalPrinter::SetSpoolerPrinterName(c.queue);
            main->FPort = c.queue;
            AnswerOptions(1);
        } else {
            ThermalPrinter::SetSpoolerPrinterName(kQueue); // the page printer's queue is no thermal one
            PrintCommandHooks().PrintDialog = [&c](QPrinter& p, TPrintDialogValues&) {
                p.setOutputFileName(QString());
                p.setOutputFormat(QPrinter::NativeFormat);
                p.setPrinterName(c.queue);
                return p.printerName() == c.queue;
            };
        }
        main->Action(QStringLiteral("actFilePrint"))->trigger();
        EXPECT_EQ(prompts.contains(question), c.queue == paused) << prompts.join('|').toStdString();
        EXPECT_EQ(logged.size(), c.answer == plat::mrCancel ? 0 : 1) << prompts.join('|').toStdString();
        const auto jobs = spool->jobs(paused, 100);
        ASSERT_TRUE(jobs.has_value());
        EXPECT_EQ(jobs->size(), c.waiting);
        EXPECT_FALSE(PrintBusy);
    }
    cups.run(QStandardPaths::findExecutable(QStringLiteral("cancel")), {QStringLiteral("-a"), paused});
    plat::setDefaultSpooler(nullptr);
    if (server.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    cups.stop();
}

// Cancelling any question ends the command without output or log entry.
TEST_F(MainPrintTest, CancellingEndsTheCommandQuietly)
{
    struct Case {
        const char* what;
        bool thermal;
        std::function<void(MainPrintTest&)> arrange;
    };
    const Case cases[] = {
        {"pre-print question", true, [](MainPrintTest& t) { t.answers = {plat::mrCancel}; }},
        {"options window", true,
         [](MainPrintTest& t) {
             t.answers = {plat::mrOk};
             OnOptionsWindow([](TFormOptions& o) { o.btnCancelClick(); });
         }},
        {"print dialog", false,
         [](MainPrintTest& t) {
             t.answers = {plat::mrOk};
             PrintCommandHooks().PrintDialog = [&t](QPrinter&, TPrintDialogValues& v) {
                 t.dialogs << v;
                 return false;
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSample(c.thermal ? "cancel thermal.qzj" : "cancel page.qzj", 30, c.thermal);
        spooler->clear();
        logged.clear();
        prompts.clear();
        c.arrange(*this);
        main->Action(QStringLiteral("actFilePrint"))->trigger();
        EXPECT_TRUE(spooler->documents().isEmpty());
        EXPECT_TRUE(logged.isEmpty());
        EXPECT_FALSE(PrintBusy);
        EXPECT_FALSE(PrintAbort);
        EXPECT_EQ(prompts.size(), 1) << prompts.join('|').toStdString();
    }
}

// A failed page end stops the run after that page: the page is not
// charged, the document is still closed and the log written.
TEST_F(MainPrintTest, AFailedPageEndAbortsTheRun)
{
    OpenSample("abort.qzj", 60, true);
    spooler->setFailEndPage(true);
    answers = {plat::mrOk};
    AnswerOptions(2);
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_TRUE(prompts.contains(QStringLiteral("Unable to complete print job"))) << prompts.join('|').toStdString();
    EXPECT_EQ(dplPictures(thermalBytes()), 1);
    for (const auto& d : spooler->documents())
        EXPECT_TRUE(d.ended) << d.name.toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().first, 0);
    EXPECT_FALSE(PrintAbort);
}

// A page printer run stopped from outside (the close box's abort) ends its
// page loop and charges only the pages printed.
TEST_F(MainPrintTest, AnAbortedPagePrinterRunStops)
{
    OpenSample("page abort.qzj", 250, false);
    QTemporaryDir dir;
    PrintToPdf(dir.filePath(QStringLiteral("abort.pdf")));
    answers = {plat::mrOk};
    int pages = 0;
    PrintCommandHooks().ShowBitmap = [&pages](const QImage&, const QString&) {
        if (++pages == 1)
            PrintAbort = true;
    };
    SetFeatures(TFeatureSet{swBitmapPreview}, fmAdd);
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().first, 0);
}

// The BITMAP diagnostic opens the page viewer from the print command: the
// page printer's page, each field's thermal page with its port and the page
// on its way to the thermal printer, each zoomed to fit and titled with its
// size.
TEST_F(MainPrintTest, TheBitmapDiagnosticOpensThePageViewerWhilePrinting)
{
    InstallMainPrintCommands(*main); // the program's own previews
    SetFeatures(TFeatureSet{swBitmapPreview}, fmAdd);
    TfrmBmp* viewer = PageViewer();
    ASSERT_TRUE(viewer);
    QStringList titles;
    const QMetaObject::Connection watch = QObject::connect(viewer, &QWidget::windowTitleChanged, [&](const QString& t) {
        if (t.contains(QStringLiteral(" : ")))
            titles << t;
    });
    OpenSample("bitmap page.qzj", 30, false);
    QTemporaryDir dir;
    PrintToPdf(dir.filePath(QStringLiteral("bitmap.pdf")));
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_TRUE(titles.first().startsWith(QStringLiteral("Non-thermal print preview : "))) << titles.first().toStdString();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->Stretched());
    EXPECT_FALSE(viewer->Shown().isNull());
    const QSize box = viewer->ScrollBox->viewport()->size(), shown = viewer->imgOutput->size();
    EXPECT_TRUE(shown.width() == box.width() || shown.height() == box.height()) // fits the box
        << shown.width() << "x" << shown.height() << " in " << box.width() << "x" << box.height();
    viewer->grab().save(QStringLiteral(QV_BIN_DIR "/shell-bitmap-viewer.png"));
    viewer->btnOk->click();
    EXPECT_FALSE(viewer->isVisible());

    titles.clear();
    OpenSample("bitmap thermal.qzj", 10, true);
    answers = {plat::mrOk};
    AnswerOptions(2);
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    QObject::disconnect(watch);
    const QString port = QStringLiteral(" printed to ") + main->FPort + QStringLiteral(" : ");
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const QString& t) { return t.contains(port); }))
        << titles.join('|').toStdString();
    EXPECT_TRUE(titles.last().startsWith(QStringLiteral("Ready to print to ") + main->FPort + QStringLiteral(" : ")))
        << titles.join('|').toStdString();
    EXPECT_TRUE(viewer->isVisible());
    viewer->btnOk->click();
    SetFeatures(TFeatureSet{swBitmapPreview}, fmRemove);
}

// Print again while the pre-print question is open does nothing.
TEST_F(MainPrintTest, PrintAgainWhilePreparingDoesNothing)
{
    OpenSample("busy.qzj", 30, false);
    int questions = 0;
    onDialog = [this, &questions](const QString& prompt, TfrmConfirm&) {
        if (prompt == QLatin1String(kPrePrint)) {
            ++questions;
            main->actFilePrintExecute(TPrintSender::FilePrint);
            return int(plat::mrCancel);
        }
        return 0;
    };
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(PrintBusy);
}

// A test page, then the fine tune; confirming it prints the whole job
// without asking again.
TEST_F(MainPrintTest, ATestPageLeadsToTheFineTuneAndThenTheWholeJob)
{
    OpenSample("test page.qzj", 250, false);
    QTemporaryDir dir;
    PrintToPdf(dir.filePath(QStringLiteral("test.pdf")));
    int fineTunes = 0;
    PrintCommandHooks().ShowGraphicFineTune = [&fineTunes] {
        ++fineTunes;
        EXPECT_FALSE(PrintBusy); // its own test print may start
        return true;
    };
    answers = {plat::mrRetry}; // "Print &test page"
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_EQ(fineTunes, 1);
    EXPECT_EQ(prompts.count(QString::fromLatin1(kPrePrint)), 1);
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[0].MaxPage, 1);
    EXPECT_EQ(dialogs[0].ToPage, 1);
    EXPECT_EQ(dialogs[1].MaxPage, 3);
    EXPECT_EQ(dialogs[1].ToPage, 3);
    EXPECT_FALSE(PrintBusy);

    // The fine tune's own test page: one page, no question, no fine tune after it.
    prompts.clear();
    ASSERT_TRUE(PrintShellHooks().PrintTest);
    PrintShellHooks().PrintTest(nullptr);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    ASSERT_EQ(dialogs.size(), 3);
    EXPECT_EQ(dialogs[2].MaxPage, 1);
    EXPECT_EQ(fineTunes, 1);
    int across = 0, down = 0;
    ASSERT_TRUE(TJobSetQueries::RowsInActualTemplate(*CurrentJob(), across, down));
    // The largest template list's positions: list 1 has all but every tenth.
    EXPECT_EQ(across * down, 90);
    EXPECT_EQ(across, 5);
}

// Printing templates offers one page, with the labels left out.
TEST_F(MainPrintTest, PrintingTemplatesOffersOnePage)
{
    OpenSample("templates.qzj", 250, false);
    QTemporaryDir dir;
    PrintToPdf(dir.filePath(QStringLiteral("templates.pdf")));
    bool labels = true;
    PrintCommandHooks().ShowBitmap = [&labels](const QImage&, const QString&) { labels = PrnRec().ShowLabels; };
    SetFeatures(TFeatureSet{swBitmapPreview}, fmAdd);
    answers = {plat::mrOk};
    // The command is the template mode's; the rule of its action is not what is tested.
    main->actFilePrintExecute(TPrintSender::TemplatePrint);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].MaxPage, 1);
    EXPECT_EQ(dialogs[0].ToPage, 1);
    EXPECT_FALSE(labels);
}

QString g_opened;
bool recordOpened(const QString& url)
{
    g_opened = url;
    return true;
}

bool refuseOpened(const QString& url)
{
    g_opened = url;
    return false;
}

// Without a printer tool: the printer service's page when the service
// answers, else the user is told there is nothing to show; never nothing.
TEST_F(MainPrintTest, ShowPrintersOpensThePrintersPageOrSaysThereIsNone)
{
    PrintCommandHooks().PrinterTool = [] { return QString(); };
    bool service = true;
    PrintCommandHooks().PrinterServiceAnswers = [&service] { return service; };
    plat::SetDocumentOpener(&recordOpened);
    main->Action(QStringLiteral("actFileShowPrinters"))->trigger();
    EXPECT_EQ(g_opened, QStringLiteral("http://localhost:631/printers/"));
    EXPECT_TRUE(prompts.isEmpty());

    plat::SetDocumentOpener(&refuseOpened);
    main->Action(QStringLiteral("actFileShowPrinters"))->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QLatin1String("No program of this desktop opened"))) << prompts[0].toStdString();

    prompts.clear();
    g_opened.clear();
    service = false;
    main->Action(QStringLiteral("actFileShowPrinters"))->trigger();
    EXPECT_TRUE(g_opened.isEmpty());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QLatin1String("no printer service (CUPS) answers"))) << prompts[0].toStdString();
    plat::SetDocumentOpener(nullptr);
    PrintCommandHooks().PrinterTool = nullptr;
    PrintCommandHooks().PrinterServiceAnswers = nullptr;
}

// The never-again tick of a template skips the question; a template with
// remarks asks with them under "Advice".
TEST_F(MainPrintTest, ThePrePrintQuestionFollowsTheTemplate)
{
    OpenSample("remarks.qzj", 30, false, [](TJobSet& job) { job.TemplateSet->SetRemarks(QStringLiteral("Feed face up")); });
    PrintCommandHooks().PrintDialog = [](QPrinter&, TPrintDialogValues&) { return false; };
    QString header2, prompt2;
    onDialog = [&](const QString&, TfrmConfirm& d) {
        if (auto* dbl = dynamic_cast<TfrmDblRetry*>(&d)) {
            header2 = dbl->Header2();
            prompt2 = dbl->Prompt2();
        }
        return int(plat::mrCancel);
    };
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_EQ(header2, QStringLiteral("Advice"));
    EXPECT_EQ(prompt2, QStringLiteral("Feed face up"));

    prompts.clear();
    WriteRegBool(QStringLiteral("settings"), QStringLiteral("NeverAskAgainTestPrint") + CurrentJob()->JobInfo_Template_FileNameNoExt(),
                 true);
    int dialogsShown = 0;
    PrintCommandHooks().PrintDialog = [&dialogsShown](QPrinter&, TPrintDialogValues&) {
        ++dialogsShown;
        return false;
    };
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_EQ(dialogsShown, 1);
    DeleteRegValue(0, QStringLiteral("settings"),
                   QStringLiteral("NeverAskAgainTestPrint") + CurrentJob()->JobInfo_Template_FileNameNoExt());
}

// A job beyond the print routine's page limit is cut to it after one message.
TEST_F(MainPrintTest, SeventyThousandPagesAreCutToTheLimitOnce)
{
    OpenSample("huge.qzj", 10, false, [](TJobSet& job) {
        // 3000 x 2500 values on one counter: 75,000 pages of 100 labels.
        TCounter* c = job.CounterSet->GetCounterByUserName(jobtool::SampleListName(false));
        QStringList a, b;
        for (int i = 0; i < 3000; ++i)
            a << QString::number(i);
        for (int i = 0; i < 2500; ++i)
            b << QString::number(i);
        c->getWheel(0)->Cogs = a;
        c->MakeNewWheel(QString())->Cogs = b;
    });
    ASSERT_GT(CurrentJob()->PageCount(true), 65534);
    PrintCommandHooks().PrintDialog = [this](QPrinter&, TPrintDialogValues& v) {
        dialogs << v;
        return false;
    };
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].MaxPage, 65534);
    EXPECT_EQ(dialogs[0].ToPage, 65534);
    EXPECT_EQ(prompts.filter(QStringLiteral("supports a maximum of 65534 pages")).size(), 1)
        << prompts.join('|').toStdString();
}

// Device offsets and the placement of the record.
TEST(MainPrintGeometry, OffsetsAndPlacement)
{
    for (auto [offset, taken] : {std::pair{0, 0}, {600, 600}, {601, 60}, {1200, 120}})
        EXPECT_EQ(PhysicalOffsetXPixels(offset), taken) << offset;

    TPrnRec r;
    TPrintDeviceCaps caps{300, 300, 60, 30, 2480, 3508};
    TCalibrationInForce cal;
    cal.LeftShift = 1000;
    cal.ScaleY = 1.01;
    PlacePrnRec(r, caps, 210000, 297000, TPrintShifts{500, -200, 0, 2970}, cal);
    EXPECT_EQ(r.X1, -5080 + 500 + 1000);
    EXPECT_EQ(r.Y1, -2540 - 200);
    EXPECT_EQ(r.X2, 210000 + r.X1);
    EXPECT_DOUBLE_EQ(r.ScaleX, 2480.0 / 210000);
    EXPECT_NEAR(r.ScaleY, 3508.0 / 297000 * 1.01 * 1.01, 1e-12);
    EXPECT_EQ(r.DPI, 300);

    EXPECT_EQ(SidePrintFileName(QStringLiteral("labels.prn"), 1), QStringLiteral("labels.1.prn"));
    EXPECT_EQ(SidePrintFileName(QStringLiteral("labels.1.prn"), 2), QStringLiteral("labels.1.2.prn"));
}

// Double-sided to "file:": side 1 prints the lead-in pages and the range,
// side 2 the range alongside, after the side-2 question.
TEST_F(MainPrintTest, ADoubleSidedRunToFileWritesBothSides)
{
    SetFeatures(TFeatureSet{swDoubleSided, swPrintToFile}, fmAdd);
    OpenSample("double.qzj", 200, true, [](TJobSet& job) { job.TemplateSet->SetDoublePrint(2); });
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("labels.prn"));
    TFormOptions::PrintToFileDialog() = [chosen](QWidget*, QString& f) {
        f = chosen;
        return true;
    };
    main->FPort = QStringLiteral("file:");
    int questions = 0;
    bool side1ShownEarly = true;
    onDialog = [&](const QString& prompt, TfrmConfirm&) {
        if (prompt.startsWith(QLatin1String("Side 1 leadin print is complete"))) {
            ++questions;
            // Side 1 is still being written, through a temporary file that
            // becomes "labels.1.prn" only once the side is whole.
            side1ShownEarly = QFile::exists(dir.filePath(QStringLiteral("labels.1.prn")));
        }
        return 0;
    };
    answers = {plat::mrOk};
    AnswerOptions(1, 5, [](TFormOptions& o) {
        o.cboThermConnect->setCurrentText(QStringLiteral("file:"));
        o.cbxDoubleSided->setChecked(true);
    });
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(side1ShownEarly);
    QString error;
    EXPECT_EQ(dplPictures(readAll(dir.filePath(QStringLiteral("labels.1.prn"))), &error), 7) << error.toStdString();
    EXPECT_EQ(dplPictures(readAll(dir.filePath(QStringLiteral("labels.1.2.prn"))), &error), 5) << error.toStdString();
    EXPECT_FALSE(QFile::exists(chosen));
}

// Cancelling the side-2 question asks whether to stop; "No" asks again,
// "Yes" ends the run with its device closed.
TEST_F(MainPrintTest, CancellingSideTwoAsksBeforeStopping)
{
    SetFeatures(TFeatureSet{swDoubleSided}, fmAdd);
    OpenSample("double cancel.qzj", 200, true, [](TJobSet& job) { job.TemplateSet->SetDoublePrint(1); });
    QStringList order;
    onDialog = [&](const QString& prompt, TfrmConfirm&) {
        if (prompt.startsWith(QLatin1String("Side 1 leadin"))) {
            order << QStringLiteral("side2");
            return int(plat::mrCancel);
        }
        if (prompt.startsWith(QLatin1String("If you cancel"))) {
            order << QStringLiteral("sure");
            return int(order.count(QStringLiteral("sure")) == 1 ? plat::mrCancel : plat::mrOk); // No, then Yes
        }
        return 0;
    };
    answers = {plat::mrOk};
    AnswerOptions(1, 3, [](TFormOptions& o) { o.cbxDoubleSided->setChecked(true); });
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_EQ(order, (QStringList{"side2", "sure", "side2", "sure"}));
    for (const auto& d : spooler->documents()) {
        EXPECT_TRUE(d.ended) << d.name.toStdString();
        EXPECT_NE(d.printer, kQueue2); // no side-2 printer
    }
    EXPECT_EQ(dplPictures(thermalBytes()), 2);
    EXPECT_FALSE(PrintAbort);
}

// The label-stock steps of an RFID run in the order of the example run, a
// run that needs no material skipping the allocation, and a start row
// other than 1 that printed nothing writing no log entry.
TEST_F(MainPrintTest, TheStockStepsRunInOrder)
{
    SetFeatures(TFeatureSet{swRFID}, fmAdd);
    auto tag = std::make_shared<TRFIDTagData>();
    TPrintStockHooks& h = PrintStockHooks();
    h.BeginPrinting = [this] {
        calls << QStringLiteral("BeginPrinting");
        return true;
    };
    h.GetCurrentTag = [this, tag]() -> TMaterial* {
        calls << QStringLiteral("GetCurrentTag");
        return tag.get();
    };
    h.FeedLength = [this](TMaterial&) {
        calls << QStringLiteral("FeedLength");
        return 150;
    };
    h.CalcRequired = [this](int32_t rolls) {
        calls << QStringLiteral("CalcRequired %1").arg(rolls);
        const TPrnRec& r = PrnRec();
        return (r.LastPage - std::max(r.PageNumber, r.FirstPage)) * r.CollatePrints;
    };
    h.AllocateRolls = [this](TMaterial& t, int32_t, int32_t required, QString&) {
        calls << QStringLiteral("AllocateRolls %1").arg(required);
        t.Box().InUse().Add(t.Box().PutRollInBox(1000, 0));
        return true;
    };
    h.RollMountPrompt = [this](TBox&, const QString&, bool forced, bool first) {
        calls << QStringLiteral("RollMountPrompt %1 %2").arg(forced).arg(first);
        return true;
    };
    h.VerifyMaterial = [this](bool inPrint, bool change) {
        calls << QStringLiteral("VerifyMaterial %1 %2").arg(inPrint).arg(change);
        return true;
    };
    h.VerifyQuantity = [this](bool inPrint) {
        calls << QStringLiteral("VerifyQuantity %1").arg(inPrint);
        return true;
    };
    ProgramThermalOptions().SetRFIDTag(tag);

    struct Case {
        const char* what;
        int endPage;
        int startRow;
        QStringList expected;
    };
    const Case cases[] = {
        {"one page, two copies", 1, 1,
         {"BeginPrinting", "GetCurrentTag", "FeedLength", "CalcRequired 1", "AllocateRolls 2", "RollMountPrompt 0 1",
          "VerifyMaterial 0 0", "GetCurrentTag", "VerifyQuantity 1", "VerifyQuantity 1", "Log"}},
        {"nothing to print", -1, 1, {"BeginPrinting", "GetCurrentTag", "GetCurrentTag", "Log"}},
        {"nothing printed from row 2", -1, 2, {"BeginPrinting", "GetCurrentTag", "GetCurrentTag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSample("rfid.qzj", 60, true);
        tag->Box().Clear();
        calls.clear();
        main->iStartRow = c.startRow;
        answers = {plat::mrOk};
        OnOptionsWindow([&c](TFormOptions& o) {
            o.edCopies->setText(QStringLiteral("2"));
            o.edEndPage->setText(QString::number(std::max(0, c.endPage)));
            o.btnOKClick();
        });
        main->Action(QStringLiteral("actFilePrint"))->trigger();
        EXPECT_EQ(calls, c.expected) << calls.join('|').toStdString();
        EXPECT_FALSE(PrintBusy);
    }
    main->iStartRow = 1;
}

// Qt's dialog starts again on the default printer and "print.pdf" in the
// working folder; ours offers the last choice while the program runs.
TEST_F(MainPrintTest, TheDialogOffersTheLastFileAgain)
{
    // With a printer in its list Qt's dialog sets the printer back to it
    // (without one it keeps to the file): a private server lists one.
    PrivateCups cups;
    QString why;
    if (!cups.start(why)) {
        cups.stop();
        QV_SKIP_UNLESS_CI("private cupsd cannot run here: " << why.toStdString());
    }
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", cups.socket.toLocal8Bit());
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("labels.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    TPrintDialogValues v;
    v.MinPage = v.MaxPage = v.FromPage = v.ToPage = v.Copies = 1;
    {
        std::unique_ptr<QPrintDialog> d(MakePagePrintDialog(printer, v, main.get()));
        d->show();
        QApplication::processEvents();
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_TRUE(printers && name);
        printers->setCurrentIndex(printers->count() - 1);
        ASSERT_EQ(printers->currentText(), QStringLiteral("Print to File (PDF)"));
        name->setText(file);
        d->accept();
        ASSERT_EQ(d->result(), int(QDialog::Accepted));
        TakePrintDialogValues(printer, v);
    }
    ASSERT_EQ(printer.outputFileName(), file);
    std::unique_ptr<QPrintDialog> d(MakePagePrintDialog(printer, v, main.get()));
    d->show();
    QApplication::processEvents();
    auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(printers && name);
    EXPECT_EQ(printers->currentText(), QStringLiteral("Print to File (PDF)"));
    EXPECT_EQ(name->text(), file);
    d->reject();
    // The next tests start afresh.
    QPrinter plain;
    TakePrintDialogValues(plain, v);
    d.reset();
    if (server.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    cups.stop();
}

// The question before printing and the print dialog, as a user sees them.
TEST_F(MainPrintTest, Screenshots)
{
    OpenSample("shots.qzj", 250, false);
    bool shot = false;
    onDialog = [&shot](const QString& prompt, TfrmConfirm& d) {
        if (prompt != QLatin1String(kPrePrint))
            return 0;
        d.show();
        QApplication::processEvents();
        shot = d.grab().toImage().save(QStringLiteral(QV_BIN_DIR "/shell-preprint.png"));
        d.hide();
        return int(plat::mrOk);
    };
    bool dialogShot = false;
    PrintCommandHooks().PrintDialog = [this, &dialogShot](QPrinter& p, TPrintDialogValues& v) {
        std::unique_ptr<QPrintDialog> d(MakePagePrintDialog(p, v, main.get()));
        d->show();
        QApplication::processEvents();
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text().contains(QLatin1String("Options")))
                b->click();
        QApplication::processEvents();
        dialogShot = d->grab().toImage().save(QStringLiteral(QV_BIN_DIR "/shell-printdialog.png"));
        d->reject();
        return false;
    };
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    EXPECT_TRUE(shot);
    EXPECT_TRUE(dialogShot);
}

// A job handed over by a second start during a thermal run (which pumps
// events and holds the job) opens once the run ended, never under it.
TEST_F(MainPrintTest, AJobHandedOverDuringAThermalRunOpensAfterIt)
{
    OpenSample("thermal handed over from.qzj", 20, true);
    TJobSet* printed = CurrentJob();
    const QString from = main->JobFullFileName();
    const QString other = CopyOfSampleJob(QStringLiteral("handed over/thermal other.qzj"));
    TJobSet* during = nullptr;
    QString nameDuring;
    PrintStockHooks().Log = [&](int32_t, int32_t, const QString&, TMaterial&, int, int32_t) {
        main->ExecMessageEvent({other});
        QTest::qWait(400);
        during = CurrentJob();
        nameDuring = main->JobFullFileName();
    };
    answers = {plat::mrOk, plat::mrNo}; // print; then the printed job is not saved
    AnswerOptions(1);
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    ASSERT_NE(during, nullptr) << "the run logged nothing";
    EXPECT_EQ(during, printed);
    EXPECT_EQ(nameDuring, from);
    EXPECT_EQ(dplPictures(thermalBytes()), 1);
    ASSERT_TRUE(WaitFor([&] { return main->JobFullFileName() == other; })) << prompts.join('|').toStdString();
    EXPECT_FALSE(PrintBusy);
}

} // namespace

namespace {

// -PROFILING+: the print command starts the profiler afresh and shows its
// report when the run ends.
TEST_F(MainPrintTest, ProfilingResetsTheProfilerAndShowsItAfterTheRun)
{
    OpenSample("profiled.qzj", 10, false);
    QTemporaryDir dir;
    PrintToPdf(dir.filePath(QStringLiteral("profiled.pdf")));
    Profiler().Start(QStringLiteral("before the run"));
    Profiler().Stop(QStringLiteral("before the run"));
    SetFeatures(TFeatureSet{swProfiling}, fmAdd);
    QStringList headers;
    onDialog = [&headers](const QString& prompt, TfrmConfirm& d) {
        headers << d.Header() + QStringLiteral(": ") + prompt;
        return 0;
    };
    answers = {plat::mrOk};
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    SetFeatures(TFeatureSet{swProfiling}, fmRemove);
    QStringList reports;
    for (const QString& h : headers)
        if (h.startsWith(QLatin1String("Profiling data: ")))
            reports << h;
    ASSERT_EQ(reports.size(), 1) << headers.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(reports[0].contains(QStringLiteral("before the run")));
}

} // namespace
