// Output adjustment and page printer calibration: the edit texts, the
// stored values and their round trip, the window, and the calibration page
// rendered by an independent reader (pdftoppm).
#include "PrintTestSupport.h"
#include "tests/support/TestSupport.h"

#include "printing/ui/Calibrate.h"
#include "printing/PrintShellHooks.h"
#include "printing/ThermalPrinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

struct UnitTextCase {
    int32_t mu;
    bool inches;
    const char* text;
};

void saveCalibrateShot(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
}

} // namespace

TEST(AdjustUnitText, MillimetresToATenthAndInchesInReduced32nds)
{
    const UnitTextCase cases[] = {
        {52340, false, "52.3"}, {50000, false, "50"},     {-1250, false, "-1.3"},  {27940, true, "1 3/32"},
        {4762, true, "0 3/16"}, {12700, true, "0 1/2"},   {-38100, true, "-1 1/2"}, {25400, true, "1"},
        {25420, true, "1 1/32"}, // a remainder too small for 1/32 still shows
        {25380, true, "1"},      // just below a whole inch carries
    };
    for (const UnitTextCase& c : cases) {
        EXPECT_EQ(AdjustUnitText(c.mu, c.inches), QLatin1String(c.text)) << c.mu;
        int32_t back = 0;
        ASSERT_TRUE(AdjustParseText(QLatin1String(c.text), c.inches, back)) << c.text;
        EXPECT_EQ(AdjustUnitText(back, c.inches), QLatin1String(c.text)) << c.text;
    }
    int32_t mu = 0;
    for (const char* bad : {"", "abc", "1 3/0", "1e99"})
        EXPECT_FALSE(AdjustParseText(QLatin1String(bad), true, mu)) << bad;
}

class CalibrateTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        ResetPrintShellHooks();
        CalibrationInForce() = TCalibration();
        printerName = QStringLiteral("Laser %1").arg(++serial); // a printer never calibrated
        form = std::make_unique<TfrmCalibrate>();
        form->CurrentPrinterName = [this] { return printerName; };
        form->SelectPrinter = [this](const QString& name) { printerName = name; };
        pdf = std::make_unique<QTemporaryDir>();
        form->PrintDialog1 = [this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf->filePath(QStringLiteral("calibration.pdf")));
            if (!chooseName.isEmpty())
                printerName = chooseName;
            return true;
        };
    }
    void TearDown() override
    {
        form.reset();
        ResetPrintShellHooks();
        PrintingTest::TearDown();
    }
    QStringList edits() const
    {
        QStringList out;
        for (int tag = 1; tag <= 4; ++tag)
            out << form->Edits[tag]->text();
        return out;
    }

    static inline int serial = 0;
    QString printerName, chooseName;
    std::unique_ptr<TfrmCalibrate> form;
    std::unique_ptr<QTemporaryDir> pdf;
};

// The stored scale reads back as the distance it came from: rounding down
// would give 100099 for 1.001 and move it on every save.
TEST_F(CalibrateTest, StoredValuesReadBackUnchanged)
{
    const TAdjustValues measured{51200, 48700, 100100, 99900};
    TCalibration c = CalibrationFromDistances(measured);
    EXPECT_EQ(c.LeftShift, -1200);
    EXPECT_EQ(c.TopShift, 1300);
    ASSERT_TRUE(WriteCalibration(printerName, c));
    for (int save = 0; save < 3; ++save) {
        const TCalibration back = ReadCalibration(printerName);
        EXPECT_EQ(DistancesFromCalibration(back), measured);
        WriteCalibration(printerName, CalibrationFromDistances(DistancesFromCalibration(back)));
    }
    EXPECT_EQ(DistancesFromCalibration(TCalibration{0, 0, 1.001, 0.999}).Width, 100100);
    EXPECT_EQ(CalibrationKey(QStringLiteral("HP\\Laser\x01\u00e9z")), QStringLiteral("Printers\\HP Laser  z"));
}

TEST_F(CalibrateTest, NewPrinterShowsTheReferenceAndRefusesChangesBeforeAPagePrinted)
{
    form->show();
    EXPECT_EQ(edits(), (QStringList{"50", "50", "100", "100"}));
    EXPECT_EQ(form->lblDate->text(), QStringLiteral("Not yet calibrated"));
    EXPECT_EQ(form->lblPrinter->text(), printerName);
    QTest::keyClick(form->Edits[1], Qt::Key_Right);
    EXPECT_EQ(form->Edits[1]->text(), QStringLiteral("50"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Calibrate ") + printerName + QStringLiteral(": Before you can adjust")));
    saveCalibrateShot(*form, QStringLiteral("printing-calibrate.png"));
}

TEST_F(CalibrateTest, StepsValidationAndSave)
{
    form->show();
    form->PrintCalibration();
    ASSERT_TRUE(form->CalibPrintDone) << messages.join('|').toStdString();
    // Left grows to the right; top grows downwards (the up key makes it smaller).
    QTest::keyClick(form->Edits[1], Qt::Key_Right);
    QTest::keyClick(form->Edits[2], Qt::Key_Up);
    QTest::keyClick(form->Edits[2], Qt::Key_Up);
    QTest::keyClick(form->Edits[3], Qt::Key_Left);
    QTest::keyClick(form->Edits[4], Qt::Key_X); // swallowed
    EXPECT_EQ(edits(), (QStringList{"50.1", "49.8", "99.9", "100"}));
    EXPECT_TRUE(form->Arrows[1]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Arrows[4]->isVisibleTo(form.get()));
    EXPECT_TRUE(SameCalibration(CalibrationInForce(), TCalibration())); // not before saving
    form->Edits[1]->setText(QStringLiteral("61"));
    EXPECT_FALSE(form->Validate(1));
    EXPECT_EQ(messages.last(), QStringLiteral("Only 10mm. adjustment allowed in any one direction"));
    EXPECT_TRUE(form->udError->isVisibleTo(form.get()));
    EXPECT_EQ(form->udError->text(), QStringLiteral("Left: Only 10mm. adjustment allowed in any one direction"));
    EXPECT_TRUE(form->Validate(2)); // another edit leaves the indicator
    EXPECT_TRUE(form->udError->isVisibleTo(form.get()));
    saveCalibrateShot(*form, QStringLiteral("printing-calibrate-error.png"));
    form->Edits[1]->setText(QStringLiteral("60"));
    EXPECT_TRUE(form->Validate(1));
    EXPECT_FALSE(form->udError->isVisibleTo(form.get()));
    form->RefreshEdits();
    form->Save();
    EXPECT_EQ(form->GetModalResult(), plat::mrOk);
    EXPECT_EQ(CalibrationInForce().LeftShift, -100);
    EXPECT_EQ(CalibrationInForce().TopShift, 200);
    EXPECT_DOUBLE_EQ(CalibrationInForce().ScaleX, 0.999);
    EXPECT_TRUE(SameCalibration(ReadCalibration(printerName), CalibrationInForce()));
    EXPECT_TRUE(form->lblDate->text().startsWith(QStringLiteral("Last calibrated:\r\n")));
    // In inches the same values show in 32nds.
    settings[QStringLiteral("settings/units")] = QStringLiteral("inches");
    form->RefreshEdits();
    EXPECT_EQ(form->Edits[3]->text(), QStringLiteral("3 15/16"));
}

// The measurements are typed: what the edit shows when Save is pressed is
// stored, a typed value out of range is refused with the message and the
// value before comes back; before a page is printed typing is refused too.
TEST_F(CalibrateTest, TypedMeasurementsAreTakenCheckedAndSaved)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto type = [&](int tag, const QString& text) {
        form->Edits[tag]->setFocus();
        form->Edits[tag]->selectAll();
        QTest::keyClicks(form->Edits[tag], text);
    };
    type(1, "52");
    EXPECT_EQ(form->Edits[1]->text(), "50") << "not before a calibration page";
    EXPECT_TRUE(messages.value(0).contains("Before you can adjust these figures"));

    form->PrintCalibration();
    ASSERT_TRUE(form->CalibPrintDone);
    // Inches take the fraction form.
    settings[QStringLiteral("settings/units")] = QStringLiteral("inches");
    form->RefreshEdits();
    type(1, "2 1/16");
    QTest::keyClick(form->Edits[1], Qt::Key_Tab);
    EXPECT_EQ(form->Nudge.Left, 52388);
    settings[QStringLiteral("settings/units")] = QStringLiteral("millimeters");
    form->RefreshEdits();

    messages.clear();
    type(1, "52");
    EXPECT_EQ(form->Edits[1]->text(), "52");
    QTest::keyClick(form->Edits[1], Qt::Key_Tab); // leaving the edit takes it
    EXPECT_EQ(form->Nudge.Left, 52000);
    EXPECT_TRUE(form->Arrows[1]->isVisibleTo(form.get()));
    type(2, "48.5");
    type(3, "100.4");
    type(4, "61x"); // the letter is swallowed
    EXPECT_EQ(form->Edits[4]->text(), "61");
    QTest::keyClick(form->Edits[4], Qt::Key_Tab);
    EXPECT_EQ(messages.value(0), "Only 10mm. adjustment allowed in any one direction");
    EXPECT_EQ(form->Edits[4]->text(), "100") << "the refused value gives way to the one before";
    type(4, "99.5");
    // Save straight from the edit: the last typed value counts too.
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_EQ(form->GetModalResult(), plat::mrOk);
    const TCalibration saved = ReadCalibration(printerName);
    EXPECT_EQ(saved.LeftShift, -2000);
    EXPECT_EQ(saved.TopShift, 1500);
    EXPECT_DOUBLE_EQ(saved.ScaleX, 1.004);
    EXPECT_DOUBLE_EQ(saved.ScaleY, 0.995);
    EXPECT_TRUE(SameCalibration(CalibrationInForce(), saved));
    EXPECT_FALSE(form->Unsaved());
}

// Tab walks the four edits in turn; the step buttons beside them are for
// the mouse and would swallow typing if they took the focus.
TEST_F(CalibrateTest, TabGoesFromEditToEdit)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edits[1]->setFocus();
    for (int tag = 2; tag <= 4; ++tag) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->Edits[tag]) << tag;
    }
    for (int tag = 1; tag <= 4; ++tag) {
        EXPECT_EQ(form->UpButtons[tag]->focusPolicy(), Qt::NoFocus) << tag;
        EXPECT_EQ(form->DownButtons[tag]->focusPolicy(), Qt::NoFocus) << tag;
    }
}

TEST_F(CalibrateTest, TheThermalQueueIsRefused)
{
    form->show();
    const QString former = printerName;
    chooseName = ThermalPrinter::SpoolerPrinterName();
    form->PrintCalibration();
    EXPECT_FALSE(form->CalibPrintDone);
    EXPECT_EQ(printerName, former);
    EXPECT_EQ(messages.last(), QStringLiteral("The Thermal printer cannot be calibrated"));
    EXPECT_FALSE(QFile::exists(pdf->filePath(QStringLiteral("calibration.pdf"))));
}

// pdftoppm renders the page; the reference square's sides must lie 50 mm
// and 150 mm from the sheet's top and left edges.
TEST_F(CalibrateTest, CalibrationPageHasTheSquareInPlace)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QV_SKIP_UNLESS_CI("pdftoppm is not installed");
    ASSERT_TRUE(WriteCalibration(printerName, TCalibration{2000, -1000, 1.02, 0.98}));
    form->show();
    form->PrintCalibration();
    ASSERT_TRUE(form->CalibPrintDone);
    const QString file = pdf->filePath(QStringLiteral("calibration.pdf"));
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), file, pdf->filePath(QStringLiteral("page"))});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    QImage page(pdf->filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 2480, 3); // A4 at 300 dpi
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    auto px = [](double mm) { return mm / 25.4 * 300; };
    // Centres of the solid lines (3 dots thick; the dashed square
    // as the corrections move it is one dot) along the row or column 75 mm in.
    auto solidLines = [&](bool row) {
        QList<double> found;
        const int fixed = int(px(75));
        const int n = row ? page.width() : page.height();
        for (int i = 0; i < n;) {
            int j = i;
            while (j < n && (row ? dark(j, fixed) : dark(fixed, j)))
                ++j;
            if (j - i >= 3)
                found << (i + j - 1) / 2.0;
            i = j + 1;
        }
        return found;
    };
    const QList<double> xs = solidLines(true), ys = solidLines(false);
    auto lineNear = [&](const QList<double>& lines, double mm) {
        for (double l : lines)
            if (std::abs(l - px(mm)) <= 3)
                return true;
        return false;
    };
    auto show = [](const QList<double>& l) {
        QStringList t;
        for (double v : l)
            t << QString::number(v);
        return t.join(' ').toStdString();
    };
    for (double mm : {50.0, 150.0}) {
        EXPECT_TRUE(lineNear(xs, mm)) << mm << ": " << show(xs);
        EXPECT_TRUE(lineNear(ys, mm)) << mm << ": " << show(ys);
    }
    // Nothing else is drawn across the square's first quarter.
    for (double l : xs)
        EXPECT_TRUE(l < px(45) || l > px(48)) << show(xs);
    // The dashed square: 1 mm higher, 2 mm further right.
    bool dashedTop = false;
    for (int x = int(px(60)); x < int(px(140)) && !dashedTop; ++x)
        dashedTop = dark(x, int(std::lround(px(49))));
    EXPECT_TRUE(dashedTop);
    page.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("printing-calibration-page.png")));
}
