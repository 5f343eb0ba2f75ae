// qv-thermal: writes the thermal printer stream (setup block and DPL job) of
// one page image to a file or to a spooler queue, for tests and for checking
// printer output by hand.
//
//   qv-thermal --image PAGE.png [--set NAME=VALUE]... (--out FILE | --queue NAME [--server SOCKET])
//              [--value N] [--switch NAME=on|off]
#include "platform/spooler/CaptureSpooler.h"
#include "platform/spooler/CupsSpooler.h"
#include "printing/CitizenPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"
#include "printing/ThermalPrinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// The result doubles as main's exit status: 0 for a null why, 2 for a bad command line. That keeps
// 1 for a job that fails after the arguments were accepted.
int usage(const char* why)
{
    // --help asks for the usage alone, on standard output.
    const bool asked = !why;
    // The std::string built from why is a temporary that lives until the fprintf call has ended,
    // so its c_str() stays valid for the call. With a null why that branch is not evaluated, as a
    // std::string must not be built from null.
    std::fprintf(asked ? stdout : stderr,
                 "%s%s"
                 "usage: qv-thermal --image PAGE.png [--set NAME=VALUE]... (--out FILE | --queue NAME [--server SOCKET])\n"
                 "                  [--value N] [--switch CUTTER|RFID|LOGTHERM=on|off]\n"
                 "options: Device Speed Sensor Sensitivity Delay Cutter CutterAction CutPos CutFreq Darkness Feed\n"
                 "         PaperMuWidth PaperMuHeight Rotated PaperHPos PaperVPos HShift OffsetX OffsetY\n"
                 "         DoubleHeat DoublePrint RollBack Port JobName QzPartNum\n",
                 asked ? "" : "qv-thermal: ", asked ? "" : (std::string(why) + "\n").c_str());
    return asked ? 0 : 2;
}

// QString::toInt yields 0 on failure, so out is overwritten either way and means something only
// when the result is true. Text such as "12x" or a number beyond the int range is refused.
bool toInt(const QString& v, int32_t& out)
{
    bool ok = false;
    out = v.toInt(&ok);
    return ok;
}

// Letter case does not matter. Other text, the empty string included, gives false and leaves out
// as it was.
bool toBool(const QString& v, bool& out)
{
    const QString l = v.toLower();
    if (l == QLatin1String("1") || l == QLatin1String("true") || l == QLatin1String("on") || l == QLatin1String("yes"))
        out = true;
    else if (l == QLatin1String("0") || l == QLatin1String("false") || l == QLatin1String("off") || l == QLatin1String("no"))
        out = false;
    else
        return false;
    return true;
}

// Names or numbers of an enumeration.
bool toEnum(const QString& v, const QStringList& names, int32_t& out)
{
    // A name gives its index in the list. Other text must be a number that is itself a valid
    // index: with tsvLow, tsvMedium and tsvHigh, both "TSVHIGH" and "2" give 2, while "3" is
    // refused.
    for (int i = 0; i < names.size(); ++i)
        if (v.compare(names[i], Qt::CaseInsensitive) == 0) {
            out = i;
            return true;
        }
    return toInt(v, out) && out >= 0 && out < names.size();
}

// Looks the lowered name up among the integer setters, then the boolean ones, then the special
// cases below. False covers an unknown name as well as a value that does not parse, and in both
// cases o is left unchanged.
bool setOption(TThermalOptions& o, const QString& name, const QString& v)
{
    int32_t n = 0;
    bool b = false;
    using IntSetter = void (TThermalOptions::*)(int32_t);
    using BoolSetter = void (TThermalOptions::*)(bool);
    // Keys here and in the next map must be lower case, because the lookup uses the lowered name;
    // a key with a capital would never match.
    static const std::map<QString, IntSetter> ints = {
        {QStringLiteral("delay"), &TThermalOptions::SetDelay},
        {QStringLiteral("cutpos"), &TThermalOptions::SetCutPos},
        {QStringLiteral("cutfreq"), &TThermalOptions::SetCutFreq},
        {QStringLiteral("darkness"), &TThermalOptions::SetDarkness},
        {QStringLiteral("papermuwidth"), &TThermalOptions::SetPaperMuWidth},
        {QStringLiteral("papermuheight"), &TThermalOptions::SetPaperMuHeight},
        {QStringLiteral("paperhpos"), &TThermalOptions::SetPaperHPos},
        {QStringLiteral("papervpos"), &TThermalOptions::SetPaperVPos},
        {QStringLiteral("hshift"), &TThermalOptions::SetHShift},
        {QStringLiteral("offsetx"), &TThermalOptions::SetOffsetX},
        {QStringLiteral("offsety"), &TThermalOptions::SetOffsetY},
        {QStringLiteral("doubleprint"), &TThermalOptions::SetDoublePrint},
        {QStringLiteral("runoff"), &TThermalOptions::SetRunOff},
    };
    static const std::map<QString, BoolSetter> bools = {
        {QStringLiteral("cutter"), &TThermalOptions::SetCutter},
        {QStringLiteral("feed"), &TThermalOptions::SetFeed},
        {QStringLiteral("rotated"), &TThermalOptions::SetRotated},
        {QStringLiteral("doubleheat"), &TThermalOptions::SetDoubleHeat},
        {QStringLiteral("rollback"), &TThermalOptions::SetRollBack},
    };
    const QString key = name.toLower();
    if (auto it = ints.find(key); it != ints.end()) {
        if (!toInt(v, n))
            return false;
        (o.*(it->second))(n);
    } else if (auto jt = bools.find(key); jt != bools.end()) {
        if (!toBool(v, b))
            return false;
        (o.*(jt->second))(b);
    } else if (key == QLatin1String("device")) {
        // The index from toEnum is cast straight to the enumeration, so the order of the names
        // here, and in the sensor and sensitivity lists below, must follow the enumerators'
        // values.
        if (!toEnum(v, {QStringLiteral("tptPaxar"), QStringLiteral("tptCitizen200"), QStringLiteral("tptCitizen300")}, n))
            return false;
        o.SetDevice(ThermalPrinterType(n));
    } else if (key == QLatin1String("sensor")) {
        if (!toEnum(v, {QStringLiteral("tseNone"), QStringLiteral("tseReflect"), QStringLiteral("tseSeeThrough")}, n))
            return false;
        o.SetSensor(TThermalSensor(n));
    } else if (key == QLatin1String("sensitivity")) {
        if (!toEnum(v, {QStringLiteral("tsvLow"), QStringLiteral("tsvMedium"), QStringLiteral("tsvHigh")}, n))
            return false;
        o.SetSensitivity(TThermalSensitivy(n));
    } else if (key == QLatin1String("speed")) {
        // The range is checked before the cast to uint8_t, which would turn 256 into 0.
        if (!toInt(v, n) || n < 0 || n > 255)
            return false;
        o.SetSpeed(uint8_t(n));
    } else if (key == QLatin1String("cutteraction")) {
        // This and the three options after it take the text as given, so an unusual value is not
        // refused here.
        o.SetCutterAction(v);
    } else if (key == QLatin1String("port")) {
        o.Port = v;
    } else if (key == QLatin1String("jobname")) {
        o.JobName = v;
    } else if (key == QLatin1String("qzpartnum")) {
        o.QzPartNum = v;
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // arguments() starts with the program name, which the loop would otherwise reject as an
    // unknown argument.
    args.removeFirst();
    QString image, out, queue, server;
    int32_t value = 0;
    TThermalOptions o;
    // Set before the arguments are read, so that --set JobName=... replaces it.
    o.JobName = QStringLiteral("qv-thermal");
    // HasFeature below treats a feature missing from this map as off, so RFID and LOGTHERM stay
    // off until --switch turns them on. No --switch name leads to featPRINTTOFILE, so it is off
    // with --out too.
    std::map<int, bool> switches = {{featCUTTER, true}, {featPRINTTOFILE, false}};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves i on to the value, so the loop does not read that word again as an argument. At
        // the end of the list it returns false and leaves into unchanged.
        auto next = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(nullptr);
        if (a == QLatin1String("--image")) {
            if (!next(image))
                return usage("--image needs a file");
        } else if (a == QLatin1String("--out")) {
            if (!next(out))
                return usage("--out needs a file");
        } else if (a == QLatin1String("--queue")) {
            if (!next(queue))
                return usage("--queue needs a name");
        } else if (a == QLatin1String("--server")) {
            if (!next(server))
                return usage("--server needs a socket or host");
        } else if (a == QLatin1String("--value")) {
            if (!next(v) || !toInt(v, value) || value < 0)
                return usage("--value needs a number");
        } else if (a == QLatin1String("--set")) {
            if (!next(v) || !v.contains(QLatin1Char('=')))
                return usage("--set needs NAME=VALUE");
            // Only the first '=' splits: JobName=a=b sets JobName to "a=b". Options are applied as
            // they are read, so the last of a repeated name wins.
            if (!setOption(o, v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1)))
                return usage(qPrintable(QStringLiteral("bad option ") + v));
        } else if (a == QLatin1String("--switch")) {
            bool on = false;
            // Without an '=' the value part is empty, which toBool refuses, so a bare --switch
            // RFID ends in the usage message.
            if (!next(v) || !toBool(v.section(QLatin1Char('='), 1), on))
                return usage("--switch needs NAME=on|off");
            const QString n = v.section(QLatin1Char('='), 0, 0).toUpper();
            const int f = n == QLatin1String("CUTTER") ? featCUTTER
                        : n == QLatin1String("RFID")   ? featRFID
                        : n == QLatin1String("LOGTHERM") ? featLOGTHERM
                                                         : -1;
            // -1 marks an unknown name, which works as long as the feature numbers are not
            // negative.
            if (f < 0)
                return usage("unknown switch");
            switches[f] = on;
        } else {
            return usage(qPrintable(QStringLiteral("unknown argument ") + a));
        }
    }
    // The two isEmpty() results are equal when both targets are missing and when both are given,
    // so exactly one passes. An empty value counts as not given.
    if (image.isEmpty() || out.isEmpty() == queue.isEmpty())
        return usage("give --image and one of --out or --queue");
    QImage page(image);
    if (page.isNull()) {
        std::fprintf(stderr, "qv-thermal: cannot read %s\n", qPrintable(image));
        return 1;
    }
    // Comes after parsing, so a Port from --set wins; an empty one gets this name as well.
    if (o.Port.isEmpty())
        o.Port = QStringLiteral("USB001");

    TPrintServices& s = PrintServices();
    // Holds a reference to main's local map, so it must not be called after main returns. find()
    // is used because operator[] would add an entry for each feature asked about.
    s.HasFeature = [&switches](int n) { auto it = switches.find(n); return it != switches.end() && it->second; };
    s.PrintRecord = [value] { return TPrintRunRecord{0, 1, 1, value}; };
    QStringList messages;
    // Messages are collected here and printed once the printer is gone, whether the job succeeded
    // or not. Dump below writes at once instead.
    s.ShowInfo = [&messages](const QString& prompt, const QString& header, const QString&) {
        messages << header + QStringLiteral(": ") + prompt;
    };
    s.Dump = [](const QString& caption, const QString& text) {
        std::fprintf(stderr, "%s %s\n", qPrintable(caption), qPrintable(text));
    };
    std::shared_ptr<plat::CaptureSpooler> capture;
    if (!out.isEmpty()) {
        // A file has no printer to wait for.
        auto clock = std::make_shared<int64_t>(0);
        // Time is counted, not waited for: a loop that pumps 100 ms at a time until 3000 ms have
        // passed ends after 30 calls without delay. Both lambdas share the counter, which keeps it
        // alive after this block.
        s.TickCount = [clock] { return *clock; };
        s.ProcessMessages = [clock](int ms) { *clock += ms; };
        // Removes the result of an earlier run, so that a job that fails before writing does not
        // leave an old stream to be taken for the new one.
        QFile::remove(out);
        capture = std::make_shared<plat::CaptureSpooler>();
        capture->setMirrorFile(out);
        plat::setDefaultSpooler(capture);
        ThermalPrinter::SetSpoolerPrinterName(QStringLiteral("file"));
    } else {
        plat::setDefaultSpooler(std::make_shared<plat::CupsSpooler>(server));
        ThermalPrinter::SetSpoolerPrinterName(queue);
    }

    // The spooler and the queue name are not arguments here but were set globally above, so those
    // calls have to come first.
    auto printer = ThermalPrinter::CreatePrinter(o, true, true);
    if (!printer) {
        std::fprintf(stderr, "qv-thermal: the printer type names no thermal printer\n");
        return 1;
    }
    bool ok = printer->Handle() != 0;
    if (ok) {
        // Height goes first: an image 800 wide and 400 high gives SetSize(400, 800).
        printer->SetSize(page.height(), page.width());
        ok = printer->BeginDoc();
        // Drawn into the page bitmap, which keeps its size (the print head
        // limits the width).
        plat::Bitmap picture;
        picture.Assign(page);
        printer->Image().Canvas().Draw(0, 0, picture);
        // The call stands to the left of "&& ok" so that it is made even after a failed step:
        // EndPage and EndDoc run after a failed BeginDoc too. Once false, ok cannot become true
        // again.
        ok = printer->Render() && ok;
        ok = printer->EndPage() && ok;
        ok = printer->EndDoc() && ok;
    }
    // Destroyed before the loop below, so that a message raised during its destruction is still
    // printed.
    printer.reset();
    for (const QString& m : messages)
        std::fprintf(stderr, "qv-thermal: %s\n", qPrintable(m));
    if (!ok) {
        std::fprintf(stderr, "qv-thermal: the job did not reach the %s\n", out.isEmpty() ? "queue" : "file");
        return 1;
    }
    return 0;
}
