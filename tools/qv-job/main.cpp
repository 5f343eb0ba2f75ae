// qv-job: makes, renders, prints, dumps and copies job files, so a job can be
// checked by hand and by independent readers.
//
//   qv-job make OUT.qzj [--labels N] [--thermal]
//   qv-job render FILE --page N|all --dpi D --out FILE.png|FILE.pdf
//   qv-job thermal FILE --out FILE.dpl | --queue NAME
//   qv-job dump FILE --flags F
//   qv-job copy FILE --text|--csv|--json
//
// Exit status 0 on success, 1 with one line on standard error otherwise.
#include "tools/qv-job/JobTool.h"

#include "document/CopiedJob.h"
#include "document/JobSet.h"
#include "document/JobSetUtils.h"
#include "foundation/QzJsonCommon.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <map>

namespace {

// Not derived from std::exception, so main needs its own catch for it. Throwing instead of exiting
// lets the jobs and files on the stack be destroyed first.
struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString& message) { throw Failure{message}; }

// "--name value" options after the command's file.
class Options {
public:
    // Parses everything from index "from" on. A valued option takes the next argument whatever it
    // looks like, a flag is stored with an empty string, and a repeated option keeps its last
    // value. Anything in neither list fails, so a misspelt option is never ignored.
    Options(const QStringList& args, int from, const QStringList& valued, const QStringList& flags)
    {
        for (int i = from; i < args.size(); ++i) {
            const QString& a = args[i];
            if (valued.contains(a)) {
                if (i + 1 >= args.size())
                    fail(a + QStringLiteral(" needs a value"));
                values[a] = args[++i];
            } else if (flags.contains(a)) {
                values[a] = QString();
            } else {
                fail(QStringLiteral("unknown argument ") + a);
            }
        }
    }
    // The way to test for a flag: value() gives an empty string both for a flag that is set and
    // for an option that is missing.
    bool has(const QString& name) const { return values.count(name) > 0; }
    QString value(const QString& name) const
    {
        auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    }
    // The default is returned only when the option is absent, and it is not checked against min.
    // Text that is no number, or a number below min, fails: "--labels 0" is refused because make
    // asks for at least 1.
    int number(const QString& name, int def, int min) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const int n = value(name).toInt(&ok);
        if (!ok || n < min)
            fail(name + QStringLiteral(" needs a number of at least ") + QString::number(min));
        return n;
    }

private:
    std::map<QString, QString> values;
};

// Each command's usage line, as the head of this file gives it.
const std::map<QString, const char*>& usages()
{
    // Built on first use and kept. The keys must equal the command words that main compares,
    // because needsFile looks its command up here with at(), which throws for an unknown key.
    static const std::map<QString, const char*> u = {
        {QStringLiteral("make"), "usage: qv-job make OUT.qzj [--labels N] [--thermal]"},
        {QStringLiteral("render"), "usage: qv-job render FILE --page N|all --dpi D --out FILE.png|FILE.pdf"},
        {QStringLiteral("thermal"), "usage: qv-job thermal FILE --out FILE.dpl | --queue NAME"},
        {QStringLiteral("dump"), "usage: qv-job dump FILE --flags F"},
        {QStringLiteral("copy"), "usage: qv-job copy FILE --text|--csv|--json"},
    };
    return u;
}

// The command's file: never an option taken for a file name.
void needsFile(const QStringList& args, const char* what)
{
    // Expects args[0] to be the command, as main leaves it. The commands call this before they
    // parse options from index 2, so args[1] can be read freely afterwards.
    if (args.size() < 2)
        fail(args[0] + QStringLiteral(" needs ") + QLatin1String(what));
    if (args[1].startsWith(QLatin1Char('-')))
        fail(QStringLiteral("unknown option ") + args[1] + QStringLiteral("; ") + QLatin1String(usages().at(args[0])));
}

// Common start of the commands that read a job. The classes are registered and the job made
// current before it is loaded. A missing file is told apart from one that cannot be loaded, so the
// user sees which it was.
void load(TJobSet& job, const QString& file)
{
    jobtool::InitJobTool();
    SetCurrentJob(&job);
    if (!QFileInfo::exists(file))
        fail(QStringLiteral("no such file: ") + file);
    if (!job.LoadFromFile(QFileInfo(file).absoluteFilePath(), false))
        fail(QStringLiteral("cannot load the job ") + file);
}

int make(const QStringList& args)
{
    needsFile(args, "OUT.qzj");
    const Options o(args, 2, {QStringLiteral("--labels")}, {QStringLiteral("--thermal")});
    TJobSet job(nullptr);
    // The default of 100 labels fills exactly one A4 sheet of 5 x 20. The fourth argument is left
    // at its default, so every tenth label carries the two-dimensional codes.
    jobtool::MakeSampleJob(job, o.number(QStringLiteral("--labels"), 100, 1), o.has(QStringLiteral("--thermal")));
    if (!job.SaveTofile(QFileInfo(args[1]).absoluteFilePath()))
        fail(QStringLiteral("cannot write ") + args[1]);
    SetCurrentJob(nullptr);
    return 0;
}

int render(const QStringList& args)
{
    needsFile(args, "FILE");
    const Options o(args, 2, {QStringLiteral("--page"), QStringLiteral("--dpi"), QStringLiteral("--out")}, {});
    const QString out = o.value(QStringLiteral("--out"));
    const QString page = o.value(QStringLiteral("--page"));
    if (out.isEmpty() || page.isEmpty() || !o.has(QStringLiteral("--dpi")))
        fail(QStringLiteral("render needs --page, --dpi and --out"));
    // The default of 0 is never used, because a missing --dpi has failed just above. The upper
    // limit keeps the image buffers within reason: they grow with the square of the resolution.
    const int dpi = o.number(QStringLiteral("--dpi"), 0, 1);
    if (dpi > 2400)
        fail(QStringLiteral("--dpi must be 2400 or less"));
    TJobSet job(nullptr);
    load(job, args[1]);
    const int pages = jobtool::PageCount(job);
    // The suffix alone chooses the output form, and lower case lets "OUT.PDF" work too. It is
    // tested only after the job has loaded, so a bad job is reported before a bad suffix.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        QString error;
        if (!jobtool::RenderPdf(job, out, dpi, &error))
            fail(error);
        return 0;
    }
    if (suffix != QLatin1String("png"))
        fail(QStringLiteral("--out must name a .png or .pdf file"));
    if (page == QLatin1String("all")) {
        // Drops ".png", whose four characters the suffix test above guarantees. "sheet.png" gives
        // "sheet-1.png", "sheet-2.png" and so on, numbered from 1.
        const QString stem = out.left(out.size() - 4);
        for (int p = 0; p < pages; ++p) {
            const QString name = stem + QLatin1Char('-') + QString::number(p + 1) + QStringLiteral(".png");
            if (!jobtool::RenderPage(job, p, dpi).save(name))
                fail(QStringLiteral("cannot write ") + name);
        }
        return 0;
    }
    bool ok = false;
    // Users count pages from 1, RenderPage from 0, hence n - 1 below. A word other than "all"
    // fails here as no number.
    const int n = page.toInt(&ok);
    if (!ok || n < 1 || n > pages)
        fail(QStringLiteral("--page must be all or 1 to ") + QString::number(pages));
    if (!jobtool::RenderPage(job, n - 1, dpi).save(out))
        fail(QStringLiteral("cannot write ") + out);
    return 0;
}

int thermal(const QStringList& args)
{
    needsFile(args, "FILE");
    const Options o(args, 2, {QStringLiteral("--out"), QStringLiteral("--queue")}, {});
    const QString out = o.value(QStringLiteral("--out")), queue = o.value(QStringLiteral("--queue"));
    // Equal emptiness means both or neither were given, so one test covers both mistakes.
    // PrintThermal relies on this: it prints to the queue whenever the file name is empty.
    if (out.isEmpty() == queue.isEmpty())
        fail(QStringLiteral("thermal needs one of --out or --queue"));
    TJobSet job(nullptr);
    load(job, args[1]);
    QString error;
    if (!jobtool::PrintThermal(job, out, queue, &error))
        fail(error);
    return 0;
}

int dump(const QStringList& args)
{
    needsFile(args, "FILE");
    const Options o(args, 2, {QStringLiteral("--flags")}, {});
    const int flags = o.number(QStringLiteral("--flags"), 0, 0);
    // Tested before the job is loaded, so a build without dumps fails at once whatever the file
    // holds.
    if (!IsDevelopmentBuild())
        fail(QStringLiteral("this build writes no job dumps"));
    TJobSet job(nullptr);
    load(job, args[1]);
    // Returns the number of nodes that failed. completeBaseName cuts only the last suffix:
    // "a.b.qzj" gives "a.b".
    const int errors = TSCJobUtils::DumpToNewFile(&job, QFileInfo(args[1]).completeBaseName(), unsigned(flags), true);
    // The file name is printed before the error count is judged, so an incomplete dump can still
    // be found.
    std::printf("%s\n", qPrintable(TSCJobUtils::CurrentFileName()));
    if (errors > 0)
        fail(QString::number(errors) + QStringLiteral(" nodes could not be dumped"));
    return 0;
}

int copy(const QStringList& args)
{
    needsFile(args, "FILE");
    const Options o(args, 2, {}, {QStringLiteral("--text"), QStringLiteral("--csv"), QStringLiteral("--json")});
    // Each flag adds 0 or 1, so anything but a sum of 1 means that none or several were given.
    const int kinds = int(o.has(QStringLiteral("--text"))) + int(o.has(QStringLiteral("--csv"))) +
                      int(o.has(QStringLiteral("--json")));
    if (kinds != 1)
        fail(QStringLiteral("copy needs one of --text, --csv or --json"));
    TJobSet job(nullptr);
    load(job, args[1]);
    QString message;
    // Must come before the text is made: the result is kept in TCopiedJob itself, and the three
    // conversions below read it from there. Trouble is reported only through the message, so an
    // empty one means success.
    TCopiedJob::UpdateFrom(*job.CounterSet, &message);
    if (!message.isEmpty())
        fail(message);
    QString text;
    if (o.has(QStringLiteral("--text")))
        text = TCopiedJob::toText();
    else if (o.has(QStringLiteral("--csv")))
        text = TCopiedJob::toCSV(QLatin1Char(','), true);
    else
        text = TCopiedJob::Instance().toJsonString() + QLatin1Char('\n');
    // Written as a counted block of UTF-8 bytes, so the output does not depend on the locale and
    // no character in it is read as a format.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Standard error carries the one failure line only, not Qt's own notes.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Text is laid out with the GUI's fonts; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A tool asks nobody: no window host is installed, so the model's
    // messages go to the quiet answerers and the failure is reported on
    // standard error.
    QStringList args = app.arguments();
    // Without the program name, args[0] is the command, args[1] its file, and options start at 2.
    // The helpers above count on these positions.
    args.removeFirst();
    try {
        // value(0) gives an empty string when there are no arguments, where args[0] would be out
        // of range. The run then ends in the general usage failure.
        const QString cmd = args.value(0);
        const bool help = args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
        // Help is looked for anywhere on the line and answered before a command runs, so "make
        // x.qzj --help" writes no file. With an unknown command it is not answered, and the run
        // fails with the usage line.
        if (help && usages().count(cmd)) {
            std::printf("%s\n", usages().at(cmd));
            return 0;
        }
        if (help && args.size() == 1) {
            std::printf("usage: qv-job make|render|thermal|dump|copy FILE ...\n");
            // Adding 7 skips the leading "usage: " of each line, since the heading above has
            // already printed that word.
            for (const auto& [name, usage] : usages())
                std::printf("  %s\n", usage + 7);
            return 0;
        }
        if (cmd == QLatin1String("make"))
            return make(args);
        if (cmd == QLatin1String("render"))
            return render(args);
        if (cmd == QLatin1String("thermal"))
            return thermal(args);
        if (cmd == QLatin1String("dump"))
            return dump(args);
        if (cmd == QLatin1String("copy"))
            return copy(args);
        fail(QStringLiteral("usage: qv-job make|render|thermal|dump|copy FILE ..."));
    } catch (const Failure& f) {
        SetCurrentJob(nullptr);
        std::fprintf(stderr, "qv-job: %s\n", qPrintable(f.message));
    } catch (const std::exception& e) {
        SetCurrentJob(nullptr);
        std::fprintf(stderr, "qv-job: %s\n", e.what());
    }
    // Reached only through a catch: each command returns its own status, and the last statement of
    // the try block throws.
    return 1;
}
