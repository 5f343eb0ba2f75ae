// A panel design rebuilt into the job's template, as the panel designers do
// after every layout change: 500 labels over 20 strips against 100 labels
// over 4 strips, each strip with its dividers and cut marks. Five times the
// labels on five times the strips must cost less than six times as long.
#include "../BenchMain.h"
#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/PanelDesignerInterfaces.h"
#include "document/DocumentClasses.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/FoundationClasses.h"

#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Lays out a panel in a TDesignBox and times TDesignBoxHelper::makeTemplate on it. The Bench types
// answer the designer interfaces with fixed values, so the cost depends on the label and strip
// counts alone. makePanel writes the strip count and page width into the BenchDesigner before it
// sizes the box from them, and the same designer then goes to makeTemplate, so box and designer
// agree on the geometry. main runs both sizes and prints the ratio of their times.
constexpr int32_t kStripMu = 12000, kMarginMu = 2000, kLabelMu = 10000, kPitchMu = 12000;

// The index numbers a label across the whole panel, while the build is shared by a full strip.
// Builds count from 1 and build indexes from 0, so build 4 has index 3.
class BenchStripLabel : public TBaseQzDesignItem, public IPanelStripLabel {
public:
    BenchStripLabel(TDesignBox* box, int32_t index, int32_t build) : TBaseQzDesignItem(box), fIndex(index), fBuild(build) {}
    int32_t GetLabelIndex() const override { return fIndex; }
    int32_t GetBuildNumber() const override { return fBuild; }
    int32_t GetBuildIndex() const override { return fBuild - 1; }
    int32_t GetListIndex() const override { return 0; }
    int32_t GetSplitAcross() const override { return 1; }
    int32_t GetSplitDown() const override { return 2; }

private:
    int32_t fIndex, fBuild;
};

class BenchCutMark : public TBaseLabelLineItem, public IPanelCutMark {
public:
    using TBaseLabelLineItem::TBaseLabelLineItem;
    TPanelCutMarkKind GetCutMarkKind() const override { return pckGroup; }
    TCutMarkPenStyle GetActivePenStyle() const override { return cpsDashDot; }
};

// Only strips and pageWidth vary, and makePanel must set both before the designer is used;
// pageWidth is 0 until then.
struct BenchDesigner : IPanelLabelDesigner {
    int32_t strips = 4, pageWidth = 0;
    int32_t StripHeightMu() const override { return kStripMu; }
    int32_t ActualStripHeightMu() const override { return kStripMu; }
    int32_t NetStripCount() const override { return strips; }
    // For 4 strips this gives 2 * 2000 + 4 * 12000 = 52000, a box 52 mm high; 20 strips give 244
    // mm.
    int32_t RollHeightMu() const override { return 2 * kMarginMu + strips * kStripMu; }
    int32_t PageWidthMu() const override { return pageWidth; }
    int32_t PanelWidthMu() const override { return pageWidth; }
    int32_t TemplateWidthMu() const override { return pageWidth; }
    int32_t LeftMarginMu() const override { return kMarginMu; }
    int32_t RightMarginMu() const override { return kMarginMu; }
    int32_t LeftOffsetMu() const override { return 0; }
    int32_t StripCount() const override { return strips; }
    int32_t OffsetStripCount() const override { return 0; }
    TCutMarks CutMarks() const override { return {cmGroup, cmJobStart, cmJobEnd}; }
    int32_t CutMarkWidthMu() const override { return 350; }
    int32_t FeedOutMu() const override { return 10000; }
    bool HorzLines() const override { return true; }
    bool PortVertLines() const override { return true; }
    bool GroupVertLines() const override { return false; }
};

// Gives the item the same rectangle twice, as floats in thousands for the box and as whole units
// for the item, so the two must stay in step. The first label (10000, 2000, 10000, 12000) enters
// the box as 10, 2, 20, 14.
template <class Item>
void place(TDesignBox& box, Item* item, int32_t left, int32_t top, int32_t width, int32_t height)
{
    box.Items().Add(item, {float(left / 1000.0), float(top / 1000.0), float((left + width) / 1000.0),
                           float((top + height) / 1000.0)});
    item->SetMuBounds(left, top, width, height);
}

// labels spread evenly over the strips, a divider after each and a group cut
// mark after every fifth; four builds of one list.
void makePanel(TDesignBox& box, BenchDesigner& designer, int labels, int strips)
{
    // The label count must be a multiple of the strip count: the division drops a remainder, and
    // the count check in BM_MakeTemplate would then fail. Both sizes give 25 labels a strip, so
    // only the number of strips differs between them.
    const int perStrip = labels / strips;
    designer.strips = strips;
    // Leaves 10000 free on either side of the row of pitches: 20000 + 25 * 12000 = 320000, or 320
    // mm.
    designer.pageWidth = 20000 + perStrip * kPitchMu;
    box.SetPageWidthMM(designer.pageWidth / 1000);
    box.SetPageHeightMM(designer.RollHeightMu() / 1000);
    box.BeginUpdate();
    int index = 0;
    for (int s = 0; s < strips; ++s) {
        const int32_t top = kMarginMu + s * kStripMu;
        for (int k = 0; k < perStrip; ++k) {
            const int32_t left = 10000 + k * kPitchMu;
            // The index runs on from strip to strip, while the build repeats every four strips:
            // strips 0 to 3 get builds 1 to 4, strip 4 gets build 1 again.
            place(box, new BenchStripLabel(&box, index++, s % 4 + 1), left, top, kLabelMu, kStripMu);
            auto* d = new TLabelDivider(&box);
            place(box, d, left + kLabelMu, top, kPitchMu - kLabelMu, kStripMu);
            d->LineOptions().SetLineType(ltVertLine);
            // True for k = 4, 9, 14, 19 and 24, which makes five marks on a strip of 25. Each mark
            // covers the left half of the 2000 wide divider.
            if (k % 5 == 4)
                place(box, new BenchCutMark(&box), left + kLabelMu, top, 1000, kStripMu);
        }
    }
    box.Endupdate(false);
}

void BM_MakeTemplate(benchmark::State& state)
{
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    const int labels = int(state.range(0)), strips = int(state.range(1));
    auto job = std::make_unique<TJobSet>(nullptr);
    job->MakeNewTemplate(210000, 297000);
    SetCurrentJob(job.get());
    TDesignBox box;
    BenchDesigner designer;
    makePanel(box, designer, labels, strips);
    // The panel is built once, outside the timing; each pass makes the template again in the same
    // job.
    for (auto _ : state) {
        TDesignBoxHelper::makeTemplate(box, nullptr, *job, designer, {}, {});
        benchmark::DoNotOptimize(job->TemplateSet);
    }
    // Every label reports list index 0, so list 0 is the one to count. An exact match also shows
    // that repeated passes do not pile up templates.
    if (job->TemplateSet->GetUserTemplateListSet()->getUTL(0)->GetAll_Count() != labels)
        state.SkipWithError("not every label became a user template");
    // The job dies at the end of this function, so the global pointer to it has to be cleared
    // first.
    SetCurrentJob(nullptr);
    state.SetLabel(std::to_string(labels) + " labels over " + std::to_string(strips) + " strips");
}

BENCHMARK(BM_MakeTemplate)->Args({100, 4})->Args({500, 20})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetScreenPixelsPerInch(96);
    MedianReporter reporter;
    // The keys are the Args values joined by a slash, so a changed size in BENCHMARK has to be
    // changed here too.
    reporter.OnFinish = [](MedianReporter& r) {
        const double small = r.byArgs["100/4"], large = r.byArgs["500/20"];
        if (small > 0 && large > 0)
            std::printf("\nmakeTemplate, 500 labels over 20 strips / 100 over 4: %.2f (target below 6)\n",
                        large / small);
    };
    return RunInterleavedBenchmarks(argc, argv, reporter, 5, "0.2");
}
