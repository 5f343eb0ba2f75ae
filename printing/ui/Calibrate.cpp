/*
 * Turns four lengths measured on a printed page into shift and scale corrections, stores them per
 * printer in the machine-wide registry and keeps the shared CalibrationInForce record in step.
 * Showing the window loads the printer's stored corrections as distances into both Nudge and
 * Adjustment. MayChange refuses changes until PrintCalibration has printed a page since the window
 * was shown. The hooks for saving, defaults and cancelling, like Previous, derive the shared
 * record from Nudge, so Nudge must hold its new values before they run. Saving alone writes the
 * registry.
 */
#include "printing/ui/Calibrate.h"

#include "foundation/ui/Confirm.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "printing/PrintShellHooks.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCalibCaption = QStringLiteral("Calibrate printer");
// Day zero of the stored "DateTimeStamp": a stamp counts days from here, with the time of day as
// the fraction. Reading and writing must use the same origin.
const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));

double readFloat(const QString& key, const QString& name, double def)
{
    bool ok = false;
    const double v = ReadRegString(plat::HKEY_LOCAL_MACHINE, key, name, QString()).toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

// A stamp of 0 is what ReadCalibration delivers when none is stored, so it stands for a printer
// not yet calibrated.
QString stampText(double stamp)
{
    if (stamp == 0)
        return QStringLiteral("Not yet calibrated");
    // Days become milliseconds: a stamp of 1.5 is 129,600,000 ms after day zero. Rounding keeps
    // the binary fraction from losing a millisecond, which could show the minute before.
    const QDateTime when = kDayZero.addMSecs(qint64(std::llround(stamp * 86400000.0)));
    return QStringLiteral("Last calibrated:\r\n") + QLocale().toString(when.date(), QLocale::ShortFormat) +
           when.toString(QStringLiteral(" hh:mm"));
}

// Compares beginnings, so a queue whose name carries a suffix after the model name is still
// recognised. The comparison is case-sensitive.
bool isThermalQueue(const QString& name)
{
    return name.startsWith(QLatin1String("Orlenby KVR-3")) || name.startsWith(ThermalPrinter::SpoolerPrinterName());
}

} // namespace

// Exact comparison of the scales works for the defaults because a distance of 100000 divided by
// 100000.0 gives exactly 1.0.
bool SameCalibration(const TCalibration& a, const TCalibration& b)
{
    return a.LeftShift == b.LeftShift && a.TopShift == b.TopShift && a.ScaleX == b.ScaleX && a.ScaleY == b.ScaleY;
}

// A backslash separates registry keys, so a network name left as it is would open nested keys:
// "\\srv\Laser" becomes "  srv Laser". Each replaced character leaves one space, and names that
// differ only in such characters share one key.
QString CalibrationKey(const QString& printerName)
{
    QString name = printerName;
    for (QChar& c : name)
        if (c.unicode() < 32 || c.unicode() > 122 || c == QLatin1Char('\\'))
            c = QLatin1Char(' ');
    return QStringLiteral("Printers\\") + name;
}

TCalibration ReadCalibration(const QString& printerName, double* stamp)
{
    const QString key = CalibrationKey(printerName);
    TCalibration c;
    c.LeftShift = ReadRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("LeftShift"), QStringLiteral("0")).toInt();
    c.TopShift = ReadRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("TopShift"), QStringLiteral("0")).toInt();
    c.ScaleX = readFloat(key, QStringLiteral("ScaleX"), 1);
    c.ScaleY = readFloat(key, QStringLiteral("ScaleY"), 1);
    // The calibration page divides by the scales, so zero or a negative value falls back to no
    // stretch.
    if (c.ScaleX <= 0)
        c.ScaleX = 1;
    if (c.ScaleY <= 0)
        c.ScaleY = 1;
    if (stamp)
        *stamp = readFloat(key, QStringLiteral("DateTimeStamp"), 0);
    return c;
}

// Returns false when at least one of the five writes failed; the values written before or after
// the failure stay stored.
bool WriteCalibration(const QString& printerName, const TCalibration& c)
{
    const QString key = CalibrationKey(printerName);
    const double now = kDayZero.msecsTo(QDateTime::currentDateTime()) / 86400000.0;
    bool ok = WriteRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("LeftShift"), QString::number(c.LeftShift));
    // The call stands before "&& ok" so that a failed write does not keep the following ones from
    // being tried.
    ok = WriteRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("TopShift"), QString::number(c.TopShift)) && ok;
    ok = WriteRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("ScaleX"), QString::number(c.ScaleX, 'g', 15)) && ok;
    ok = WriteRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("ScaleY"), QString::number(c.ScaleY, 'g', 15)) && ok;
    // Eight decimals of a day resolve to about 0.9 ms, finer than the minutes stampText shows.
    ok = WriteRegString(plat::HKEY_LOCAL_MACHINE, key, QStringLiteral("DateTimeStamp"), QString::number(now, 'f', 8)) && ok;
    return ok;
}

void LoadCalibrationInForce(const QString& printerName) { CalibrationInForce() = ReadCalibration(printerName); }

// A line measured at 52 mm instead of 50 sits 2 mm too far in, so the shift is 50000 - 52000 =
// -2000. A side measured as 101 mm gives the scale 1.01, by which lengths are divided when drawn.
// A distance of 0 gives the scale 1, since a scale of 0 would make that division meaningless.
TCalibration CalibrationFromDistances(const TAdjustValues& d)
{
    TCalibration c;
    c.LeftShift = 50000 - d.Left;
    c.TopShift = 50000 - d.Top;
    c.ScaleX = d.Width == 0 ? 1.0 : d.Width / 100000.0;
    c.ScaleY = d.Height == 0 ? 1.0 : d.Height / 100000.0;
    return c;
}

// A stored scale is a float text: rounding down would turn 1.001 into
// 100099 and move the value on every save.
TAdjustValues DistancesFromCalibration(const TCalibration& c)
{
    TAdjustValues d;
    // The shift formula is its own inverse: a stored -2000 gives 52000 again.
    d.Left = 50000 - c.LeftShift;
    d.Top = 50000 - c.TopShift;
    d.Width = int32_t(std::llround(c.ScaleX * 100000));
    d.Height = int32_t(std::llround(c.ScaleY * 100000));
    return d;
}

// The solid square is drawn without any correction, so what the user measures is the printer's own
// error, and the new distances replace the stored ones instead of adding to them. Returns false
// when painting cannot start on the printer or cannot be finished.
bool PrintCalibrationPage(QPrinter& printer, const TCalibrationPageInfo& info)
{
    printer.setFullPage(true); // coordinates from the sheet's edges
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double res = printer.resolution();
    // Micrometres to device dots, 25400 to the inch: at 600 dpi, 50000 becomes about 1181.1.
    auto px = [res](double mu) { return mu * res / 25400.0; };
    // Keeps line widths alike on paper: 2 device dots at 600 dpi, and at least 1 on coarser
    // printers.
    const double dot = std::max(1.0, res / 300.0); // one 300-dpi dot
    // Reference square.
    p.setPen(QPen(Qt::black, 3 * dot, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(px(50000), px(50000), px(100000), px(100000)));
    // Where the corrections in force put it.
    const TCalibration& c = info.InForce;
    // With no corrections the dashed square would fall exactly on the solid one, so it is left
    // out.
    if (!SameCalibration(c, TCalibration())) {
        p.setPen(QPen(Qt::black, dot, Qt::DashLine));
        // With a left shift of -2000 and a ScaleX of 1.01 the dashed square starts at 48 mm and is
        // about 99.01 mm wide.
        p.drawRect(QRectF(px(50000 + c.LeftShift), px(50000 + c.TopShift), px(100000 / c.ScaleX), px(100000 / c.ScaleY)));
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    p.setFont(font);
    // Draws a measuring line with a head at both ends. The two points must differ, because the
    // direction is divided by their distance. Each head runs 2 mm back along the line and 1 mm to
    // either side of it.
    auto arrow = [&](QPointF a, QPointF b, const QString& label) {
        p.setPen(QPen(Qt::black, dot));
        p.drawLine(a, b);
        const QPointF dir = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
        const QPointF n(-dir.y(), dir.x());
        const double head = px(2000);
        for (const QPointF& tip : {a, b}) {
            // Points from the tip into the line, so that both heads open inwards.
            const QPointF back = tip == a ? dir : -dir;
            p.drawLine(tip, tip + back * head + n * head / 2);
            p.drawLine(tip, tip + back * head - n * head / 2);
        }
        p.drawText((a + b) / 2 + QPointF(px(1500), -px(1500)), label);
    };
    // The first two arrows run from the sheet's edges to the square at mid-side; the stretch
    // arrows lie 5 mm outside the square and span its full side. They mark the same four distances
    // the edits ask for.
    arrow({0, px(100000)}, {px(50000), px(100000)}, QStringLiteral("Left"));
    arrow({px(100000), 0}, {px(100000), px(50000)}, QStringLiteral("Top"));
    arrow({px(50000), px(155000)}, {px(150000), px(155000)}, QStringLiteral("Horizontal stretch"));
    arrow({px(155000), px(50000)}, {px(155000), px(150000)}, QStringLiteral("Vertical stretch"));

    // Measured for the printer, since screen metrics would give a height in the wrong resolution
    // and the lines would overlap.
    const double line = QFontMetricsF(font, &printer).height() * 1.15;
    // The baseline of the next line, shared by the text and row helpers below; it starts under the
    // horizontal stretch arrow at 155 mm.
    double y = px(168000);
    const double x = px(20000), x2 = px(55000);
    // Writes one line and moves y down. A negative position stands for the left margin.
    auto text = [&](const QString& t, double at = -1, bool bold = false) {
        QFont f = font;
        f.setBold(bold);
        p.setFont(f);
        p.drawText(QPointF(at < 0 ? x : at, y), t);
        y += line;
    };
    text(QStringLiteral("Instructions.."), -1, true);
    text(QStringLiteral("This function will allow you to set correct figures matching the software to your printer"));
    text(QStringLiteral("You need to do this only once for any printer."));
    text(QStringLiteral("Measure the four dimensions:"));
    const std::pair<const char*, const char*> dims[] = {
        {"Top:", "- distance from top edge of sheet to top line"},
        {"Left:", "- distance from left edge of sheet to first vertical line"},
        {"Vertical stretch:", "- distance between the 2 horizontal lines"},
        {"Horizontal stretch:", "- distance between the 2 vertical lines"}};
    for (const auto& [a, b] : dims) {
        // Drawn directly so that y stays put and the explanation lands on the same line, in the
        // second column.
        p.drawText(QPointF(x, y), QString::fromLatin1(a));
        text(QString::fromLatin1(b), x2);
    }
    text(QStringLiteral("Enter your measurements into the calibration dialog box."));
    y += line / 2;
    text(QStringLiteral("Dotted lines explained:"), -1, true);
    for (const char* t : {"If you have previously adjusted the calibration settings and then print a further",
                          "calibration page, you will see dotted line(s). These show the compensation that will",
                          "be made by the software when sending EVERY job to the specific printer for which you",
                          "have made the calibration adjustments."})
        text(QString::fromLatin1(t));
    y += line / 2;
    text(QStringLiteral("Smaller Labels:"), -1, true);
    text(QStringLiteral("Checking/measuring/adjusting settings, is more important, particularly if you are printing"));
    text(QStringLiteral("smaller labels."));
    y += line / 2;
    text(QStringLiteral("Reliability:"), -1, true);
    text(QStringLiteral("Your printing results will depend on the reliability and consistency of the printer"));
    text(QStringLiteral("with which you are printing your labels."));
    y += line;
    // The table.
    const double c1 = px(20000), c2 = px(70000), c3 = px(110000);
    // One table line in three columns; it continues from the y that the instructions left.
    auto row = [&](const QString& a, const QString& b, const QString& cc, bool bold = false) {
        QFont f = font;
        f.setBold(bold);
        p.setFont(f);
        p.drawText(QPointF(c1, y), a);
        p.drawText(QPointF(c2, y), b);
        p.drawText(QPointF(c3, y), cc);
        y += line;
    };
    const QString unit = info.Inches ? QStringLiteral(" in.") : QStringLiteral(" mm.");
    auto v = [&](int32_t mu) { return AdjustUnitText(mu, info.Inches) + unit; };
    row(QString(), QStringLiteral("Current settings"), QStringLiteral("Previous settings"), true);
    row(QStringLiteral("Top"), v(info.Current.Top), v(info.Previous.Top));
    row(QStringLiteral("Left"), v(info.Current.Left), v(info.Previous.Left));
    row(QStringLiteral("Vertical stretch"), v(info.Current.Height), v(info.Previous.Height));
    row(QStringLiteral("Horizontal stretch"), v(info.Current.Width), v(info.Previous.Width));
    row(QStringLiteral("Printer name"), info.PrinterName, QString());
    // Text drawn at a point is a single line, so the line break meant for the window's label
    // becomes a space. The replacement works on a copy because info is const.
    row(QStringLiteral("Last calibrated"), QString(info.LastCalibrated).replace(QLatin1String("\r\n"), QLatin1String(" ")), QString());
    return p.end();
}

// --- the window ----------------------------------------------------------------

TfrmCalibrate::TfrmCalibrate(QWidget* parent) : TfrmAdjustOutput(parent), FPrinter(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("frmCalibrate"));
    setWindowTitle(kCalibCaption);
    lblHeader->setText(QStringLiteral("Calibrate Printer"));
    lblLeft->setText(QStringLiteral("&Left:"));
    lblTop->setText(QStringLiteral("&Top:"));
    // The cast is unchecked and relies on the base window having set a QVBoxLayout. The insert
    // positions 1, 3, 4 and 5 count the base's own items too, so a change to the base's layout
    // order moves these parts.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* info = new QWidget(this);
    auto* g = new QVBoxLayout(info);
    g->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("This function enables you to calibrate the output from this software to your "
                                           "laser printer. To fine tune output for a job, use File/Graphical Fine Tune"),
                            info);
    hint->setWordWrap(true);
    g->addWidget(hint);
    lblNote = new QLabel(QStringLiteral("Print a calibration test page. Enter your measurements below."), info);
    g->addWidget(lblNote);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("Printer:"), info));
    lblPrinter = new QLabel(info);
    printerRow->addWidget(lblPrinter, 1);
    g->addLayout(printerRow);
    lblDate = new QLabel(info);
    g->addWidget(lblDate);
    btnPrint = new plat::Button(QStringLiteral("Print calibration page"), info);
    g->addWidget(btnPrint);
    outer->insertWidget(1, info);
    // Says beside the edits which value was refused, until it is right again.
    udError = new QLabel(this);
    udError->setObjectName(QStringLiteral("udError"));
    udError->setWordWrap(true);
    QPalette errorPalette = udError->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    udError->setPalette(errorPalette);
    udError->hide();
    outer->insertWidget(3, udError);
    auto* video = new QLabel(QStringLiteral("For a more detailed explanation of Laser Printer Calibration press the "
                                            "tutorial button below to view an explanatory video"),
                             this);
    video->setWordWrap(true);
    outer->insertWidget(4, video);
    auto* extra = new QHBoxLayout;
    btnPrevious = new plat::Button(QStringLiteral("Previous"), this);
    btnHelp = new plat::Button(QStringLiteral("Tutorial"), this);
    extra->addWidget(btnPrevious);
    extra->addWidget(btnHelp);
    extra->addStretch();
    outer->insertLayout(5, extra);
    btnOk->setText(QStringLiteral("&Save"));
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintCalibration(); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { Previous(); });
    connect(btnHelp, &QPushButton::clicked, this, [] {
        // The hook may be unset; the button then does nothing.
        if (PrintShellHooks().PlayVideo)
            PrintShellHooks().PlayVideo(QStringLiteral("Laser Calibration.mp4"));
    });
    // These three functions are the defaults and can be replaced from outside. PrintCalibration
    // reaches the dialog and the printer's name through them, so a replacement for one should
    // agree with the other two. Printing to a file is switched off because the page has to be
    // measured on paper.
    PrintDialog1 = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        return dialog.exec() == QDialog::Accepted;
    };
    CurrentPrinterName = [this] { return FPrinter->printerName(); };
    SelectPrinter = [this](const QString& name) { FPrinter->setPrinterName(name); };
    setMinimumWidth(460);
}

// Defined here because the header only declares QPrinter, and destroying the unique_ptr needs the
// full type.
TfrmCalibrate::~TfrmCalibrate() = default;

// The square's position and side. These must agree with the constants in CalibrationFromDistances,
// so that the defaults give zero shifts and scales of 1.
int32_t TfrmCalibrate::DefaultValue(int tag) const { return tag <= 2 ? 50000 : 100000; }

// Takes everything from the printer currently chosen, dropping edits not yet saved. The name is
// kept first because reading here, and saving later, go by LastPrinterString.
void TfrmCalibrate::OpenForPrinter()
{
    clearError();
    LastPrinterString = CurrentPrinterName();
    const QRectF page = FPrinter->pageLayout().fullRect(QPageLayout::Millimeter);
    // Millimetres to micrometres for the whole sheet, margins included: 210 mm gives 210000.
    PageWidth = int32_t(std::lround(page.width() * 1000));
    PageHeight = int32_t(std::lround(page.height() * 1000));
    double stamp = 0;
    const TCalibration c = ReadCalibration(LastPrinterString, &stamp);
    // Both sets start equal, so Unsaved() is false until an edit changes Nudge.
    Adjustment = Nudge = DistancesFromCalibration(c);
    updateInForce();
    LastDateString = stampText(stamp);
    lblPrinter->setText(LastPrinterString);
    lblDate->setText(LastDateString);
    RefreshEdits();
}

void TfrmCalibrate::DoShow()
{
    // Cleared at each showing, so a page has to be printed again before the figures can change.
    CalibPrintDone = false;
    OpenForPrinter();
    TfrmAdjustOutput::DoShow();
}

// Accepts up to 10 mm either way, limits included: 40 to 60 mm for the left and top distances, 90
// to 110 mm for the stretches. Scales from accepted values thus stay between 0.9 and 1.1.
bool TfrmCalibrate::Validate(int tag)
{
    int32_t mu = 0;
    const bool inches = PrintUnitsInches();
    if (AdjustParseText(Edits[tag]->text(), inches, mu) && std::abs(mu - DefaultValue(tag)) <= 10000) {
        // A good value clears the message only if it was about this edit; one about another edit
        // stays.
        if (FErrorTag == tag)
            clearError();
        return true;
    }
    const QString message = QStringLiteral("Only ") + AdjustUnitText(10000, inches) + PrintUnitsSuffix() +
                            QStringLiteral(" adjustment allowed in any one direction");
    FErrorTag = tag;
    udError->setText(EditName(tag) + QStringLiteral(": ") + message);
    udError->show();
    PrintServices().ShowInfo(message, QString(), kCalibCaption);
    return false;
}

bool TfrmCalibrate::MayChange()
{
    if (CalibPrintDone)
        return true;
    PrintServices().ShowInfo(QStringLiteral("Before you can adjust these figures\r\nyou need to print a calibration "
                                            "page.\r\n\r\nClick on the 'Print calibration page' button."),
                             QStringLiteral("Calibrate ") + LastPrinterString, kCalibCaption);
    // Puts the user on the button that lifts the refusal.
    btnPrint->setFocus();
    return false;
}

void TfrmCalibrate::clearError()
{
    // Tags start at 1, so 0 means that no edit is in error.
    FErrorTag = 0;
    udError->clear();
    udError->hide();
}

// Uses Nudge, not the saved Adjustment, so values can be in force before they are saved.
void TfrmCalibrate::updateInForce() { CalibrationInForce() = CalibrationFromDistances(Nudge); }

// Checks the edits, lets the user choose a printer, loads that printer's values if it changed,
// asks for confirmation and prints. Each refusal or cancel ends it early and leaves CalibPrintDone
// as it was.
void TfrmCalibrate::PrintCalibration()
{
    for (int tag = 1; tag <= 4; ++tag)
        if (!Validate(tag))
            return;
    const QString former = CurrentPrinterName();
    if (!PrintDialog1 || !PrintDialog1(*FPrinter))
        return;
    const QString chosen = CurrentPrinterName();
    if (chosen != former) {
        if (isThermalQueue(chosen)) {
            PrintServices().ShowInfo(QStringLiteral("The Thermal printer cannot be calibrated"), QString(), kCalibCaption);
            // Puts the former printer back. Nothing needs reloading, since the window still holds
            // that printer's values.
            SelectPrinter(former);
            return;
        }
        // Must come before the page data is gathered, so that the page and a later save use the
        // new printer's name and values.
        OpenForPrinter();
    }
    if (!frmConfirm()->NeverAgain(QStringLiteral("PrintCalibration"), true)) {
        const bool go = ConfirmOKCancel(
            QStringLiteral("Continue to print calibration page?"),
            LastPrinterString + QStringLiteral("\r\n\r\nThe page shows a 100 mm square and the instructions for "
                                               "measuring it."),
            kCalibCaption);
        frmConfirm()->ClearNeverAgain();
        // Cancelling here skips the page only; the printer chosen in the dialog and its values
        // remain.
        if (!go)
            return;
    }
    // Set after the dialog, so it overrides an orientation chosen there. The text starts 168 mm
    // down, and a landscape A4 sheet is only 210 mm high.
    FPrinter->setPageOrientation(QPageLayout::Portrait);
    TCalibrationPageInfo info;
    // The dashed square comes from the shared record, while the table compares the edited values
    // with the saved ones.
    info.InForce = CalibrationInForce();
    info.Current = Nudge;
    info.Previous = Adjustment;
    info.PrinterName = LastPrinterString;
    info.LastCalibrated = LastDateString;
    info.Inches = PrintUnitsInches();
    if (!PrintCalibrationPage(*FPrinter, info)) {
        PrintServices().ShowInfo(QStringLiteral("The calibration page could not be printed"), LastPrinterString,
                                 kCalibCaption);
        return;
    }
    // Reached only when printing succeeded; from here on MayChange lets the figures change.
    CalibPrintDone = true;
}

// Goes back to the saved values and puts them in force at once; the registry is not touched.
void TfrmCalibrate::Previous()
{
    clearError();
    Nudge = Adjustment;
    updateInForce();
    RefreshEdits();
}

void TfrmCalibrate::Saved()
{
    // Must come first, because the line below stores the shared record, not Nudge itself.
    updateInForce();
    WriteCalibration(LastPrinterString, CalibrationInForce());
    double stamp = 0;
    // Reads the stamp back instead of using the clock, so the label shows what is actually stored.
    ReadCalibration(LastPrinterString, &stamp);
    LastDateString = stampText(stamp);
    lblDate->setText(LastDateString);
}

// Puts the defaults in force without storing them; the registry keeps its values until a save.
void TfrmCalibrate::DefaultsSet()
{
    clearError();
    updateInForce();
}

// The shared record follows whatever Nudge holds now, so the edited values must already have been
// put back, or the abandoned ones would be in force.
void TfrmCalibrate::Cancelled()
{
    clearError();
    updateInForce();
}
