// qv-panel: lays a panel label design out as the panel windows do - the
// device, then its labels on the strips of the thermal roll - and makes the
// job whose template the template rebuild makes from the strip page, so the
// layout can be checked by hand and printed by qv-job.
//
//   qv-panel DESIGN.json --out DIR
//
// DESIGN.json is one object: "type" ("patch", the default, or "terminal"),
// "panel" (the device designer's document), "labels" (the label strip
// designer's document) and "lines" (the texts of build 1's port labels, one
// a line). Prints the stock's part number; writes DIR/panel.png (the device
// page), DIR/strips.png (the strip page, both at 100 %) and DIR/job.qzj.
//
// Exit status 0 on success, 1 with one line on standard error otherwise.
#include "tools/qv-job/JobTool.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "barcodes/BarData.h"
#include "designitems/DesignBoxHelper.h"
#include "document/JobQueries.h"
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelsModelClasses.h"
#include "platform/json/Json.h"
#include "platform/gdi/Canvas.h"
#include "printing/options/ThermalOptions.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString& message) { throw Failure{message}; }

const char* const Version = "5.6.0.0";

plat::JsonObject readDesign(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + file);
    try {
        return plat::JsonObject::parse(f.readAll());
    } catch (const plat::Exception& e) {
        fail(file + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// The texts of one split: build 1's port labels take the lines in order.
TSplitDataEvent lineTexts(const QStringList& lines)
{
    return [lines](TBaseDesigner*, TLabelFieldItem* f, TTextLayout&, TAlignment&, TDesignFont&, void*&, QString&,
                   QString& text) {
        const int i = f->LabelNumber() - 1;
        if (f->ListIndex() != 0 || f->BuildNumber() != 1 || i < 0 || i >= lines.size())
            return false;
        text = lines[i];
        return true;
    };
}

void savePage(TDesignBox& box, const QString& file)
{
    TDesignPaintState state;
    const QImage page = RenderDesignPage(box, state);
    if (page.isNull() || !page.save(file))
        fail(QStringLiteral("cannot write ") + file);
}

// The rebuilt fields fit their text; the main window fits them once the
// data is in, on a canvas at screen resolution. Unfitted, they print at size 0.
void fitText(TJobSet& job)
{
    QImage image(16, 16, QImage::Format_RGB32);
    const int dpi = ScreenPixelsPerInch();
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    plat::Canvas canvas(&image);
    canvas.font = BarcodeDefaultFont();
    canvas.font.PixelsPerInch = dpi;
    TPrnRec& pr = PrnRec();
    plat::Canvas* held = pr.Canvas;
    const int heldDpi = pr.DPI;
    pr.Canvas = &canvas;
    pr.DPI = dpi;
    TJobSetQueries::FitAllText(job);
    pr.Canvas = held;
    pr.DPI = heldDpi;
    canvas.End();
}

// A thermal job of the strip page's size with build 1's data lines; the
// template rebuild then makes its template, lists and fields.
void makeJob(TJobSet& job, TPanelLabelDesigner& strips, TDesignBox& stripBox, const QStringList& lines)
{
    SetCurrentJob(&job);
    job.MakeNewTemplate(strips.PageWidthMu(), strips.RollHeightMu());
    TTemplateSet* ts = job.TemplateSet;
    ts->FMedia = QStringLiteral("T");
    TThermalOptions o;
    o.SetDevice(tptCitizen300);
    o.SetPaperMuWidth(strips.PageWidthMu());
    o.SetPaperMuHeight(strips.RollHeightMu());
    ts->SetThermOpts(o);
    ts->SetQzPartNum(strips.PartNumber());
    job.CounterSet->MakeNewCounter(QStringLiteral("Build 1"))->MakeNewWheel(QString())->Cogs = lines;
    TDesignBoxHelper::makeTemplate(stripBox, nullptr, job, strips, {}, {});
    fitText(job);
}

int run(const QStringList& args)
{
    if (args.size() != 3 || args[1] != QLatin1String("--out"))
        fail(QStringLiteral("usage: qv-panel DESIGN.json --out DIR"));
    const plat::JsonObject design = readDesign(args[0]);
    const QString out = args[2];
    if (!QDir().mkpath(out))
        fail(QStringLiteral("cannot make ") + out);
    jobtool::InitJobTool();
    registerPanelClasses();

    const QString type = design.getString(QStringLiteral("type"), QStringLiteral("patch"));
    if (type != QLatin1String("patch") && type != QLatin1String("terminal"))
        fail(QStringLiteral("type is \"patch\" or \"terminal\", not ") + type);
    QStringList lines;
    if (const plat::JsonArray* a = design.getArray(QStringLiteral("lines")))
        for (const plat::JsonValue& v : *a)
            lines << v.toString();

    TDesignBox panelBox, stripBox;
    std::unique_ptr<TBasePanelDesigner> panel;
    if (type == QLatin1String("terminal"))
        panel = std::make_unique<TTerminalBlockDesigner>(&panelBox, false);
    else
        panel = std::make_unique<TPatchPanelDesigner>(&panelBox, false);
    TPanelLabelDesigner strips(panel.get(), &stripBox, 50000, false);
    panel->OnGetSplitData = lineTexts(lines);
    strips.OnGetSplitData = lineTexts(lines);
    try {
        if (const plat::JsonObject* p = design.getObject(QStringLiteral("panel")))
            panel->fromJsonObject(*p, QLatin1String(Version), false);
        if (const plat::JsonObject* l = design.getObject(QStringLiteral("labels")))
            strips.fromJsonObject(*l, QLatin1String(Version), false);
    } catch (const plat::Exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    // Both designers share the strip height: the device's labels are the strips'.
    panel->SetStripHeightMu(strips.StripHeightMu());
    panel->SetDataLengths({{int32_t(lines.size()), 0}});
    panel->AutoLayout();
    strips.AutoLayout();

    std::printf("%s\n", qPrintable(strips.PartNumber()));
    savePage(panelBox, QDir(out).filePath(QStringLiteral("panel.png")));
    savePage(stripBox, QDir(out).filePath(QStringLiteral("strips.png")));
    TJobSet job(nullptr);
    try {
        makeJob(job, strips, stripBox, lines);
    } catch (const plat::Exception& e) {
        fail(QStringLiteral("template: ") + QString::fromUtf8(e.what()));
    }
    const QString jobFile = QFileInfo(QDir(out).filePath(QStringLiteral("job.qzj"))).absoluteFilePath();
    if (!job.SaveTofile(jobFile))
        fail(QStringLiteral("cannot write ") + jobFile);
    SetCurrentJob(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No window host is installed: the model's questions get the quiet answers.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.value(0) == QLatin1String("--help")) {
        std::printf("usage: qv-panel DESIGN.json --out DIR\n");
        return 0;
    }
    try {
        return run(args);
    } catch (const Failure& f) {
        std::fprintf(stderr, "qv-panel: %s\n", qPrintable(f.message));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv-panel: %s\n", e.what());
    }
    return 1;
}
