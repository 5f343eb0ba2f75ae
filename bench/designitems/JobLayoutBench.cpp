// Laying a page of 400 labels x 6 data fields out as a design, with counters
// of 10,000 values against the same with 10-value counters. The widest value
// of a counter is measured once per counter and font during a layout, so the
// large counters must cost less than 1.5 times the small ones.
#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "foundation/FoundationClasses.h"

#include <QGuiApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 20 x 20 gives the 400 labels. Each is 10000 x 14000 from an origin of 5000, so the grid ends at
// 205000 x 285000, inside the 210000 x 297000 page.
constexpr int kAcross = 20, kDown = 20, kFields = 6;

// Returns a job that is also set as the current one. The caller owns it and must reset the current
// job before letting it go.
std::unique_ptr<TJobSet> makeJob(int values)
{
    auto job = std::make_unique<TJobSet>(nullptr);
    job->MakeNewTemplate(210000, 297000);
    SetCurrentJob(job.get());
    const QString list = QStringLiteral("Build 1 List1");
    for (int r = 0; r < kDown; ++r)
        for (int c = 0; c < kAcross; ++c) {
            job->MakeUserTemplate(5000 + c * 10000, 5000 + r * 14000, 10000, 14000, 0, QStringLiteral("List1"));
            job->MakeCutTemplate(5000 + c * 10000, 5000 + r * 14000, 10000, 14000);
            job->MakeLabelBrick(5000 + c * 10000, 5000 + r * 14000, 10000, 14000, 0, list, list);
        }
    // Looked up by the name the bricks were given above. The fields go into this one definition,
    // and the layout yields them for each of the 400 labels.
    TLabelDefinition* def = job->Labelset->GetLabelDefinitionByUserName(list);
    for (int f = 0; f < kFields; ++f) {
        const QString counter = QStringLiteral("Build 1 List1 Row %1").arg(f + 1);
        // The last field ends at 500 + 5 * 2200 + 2000 = 13500, still within the label height of
        // 14000.
        auto* t = static_cast<TQzTextField*>(
            def->MakeTextField(500, 500 + f * 2200, 9000, 2000, QStringLiteral("Field%1").arg(f + 1)));
        // Ties the field to its counter by name, so the same string must be used when the counter
        // is made below.
        t->SetCounterName(counter);
        QStringList cogs;
        for (int v = 0; v < values; ++v)
            cogs << QStringLiteral("P%1").arg(v * 7919 % 100003);
        job->CounterSet->MakeNewCounter(counter)->MakeNewWheel(QString())->SetCommaText(cogs.join(QLatin1Char(',')));
    }
    // A list of 400 rows in both runs, whatever its fields' counters hold.
    QStringList rows;
    for (int v = 0; v < kAcross * kDown; ++v)
        rows << QString::number(v);
    // Fields use rows 1 to 6, so row 7 is free; raising kFields would make the names collide.
    job->CounterSet->MakeNewCounter(QStringLiteral("Build 1 List1 Row 7"))
        ->MakeNewWheel(QString())
        ->SetCommaText(rows.join(QLatin1Char(',')));
    return job;
}

void BM_LayoutPage(benchmark::State& state)
{
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    const int values = int(state.range(0));
    std::unique_ptr<TJobSet> job = makeJob(values);
    TDesignBox box;
    for (auto _ : state) {
        // Emptied inside the timed loop, so each pass lays out the whole page again and clearing
        // counts towards its time.
        box.Clear();
        TDesignPageLayout layout;
        TDesignBoxHelper::loadTemplateMB(box, *job, 0, 0, clWhite, true, true, false, true, layout);
        const TDesignBoxItemArray items =
            TDesignBoxHelper::LoadLabelFields(box, *job, true, nullptr, clWhite, true, true, {});
        benchmark::DoNotOptimize(items.data());
        // Expects 400 * 6 = 2400 items; any other number reports an error instead of a time for a
        // partial layout.
        if (items.size() != size_t(kAcross * kDown * kFields))
            state.SkipWithError("not every field became an item");
    }
    // The job is destroyed when this function returns, so the current job must not go on pointing
    // to it.
    SetCurrentJob(nullptr);
    state.SetLabel(QStringLiteral("400 labels x 6 fields, %1-value counters").arg(values).toStdString());
}

BENCHMARK(BM_LayoutPage)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A fixed density keeps the layout from depending on the screen of the machine.
    SetScreenPixelsPerInch(96);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
