// A panel design becomes the job's template: one pre-print definition and
// cut template per roll strip, a user template per panel label, label lists,
// bricks and data-row fields per build and list, and the strips' printed
// lines and cut marks as line fields of the pre-print definitions.
#include "designitems/DesignBoxHelper.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxShapes.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/PanelDesignerInterfaces.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/PrnRec.h"
#include "printing/options/CalibrationInForce.h"
#include "printing/options/ThermalOptions.h"

#include <QObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The table of first labels per build has this many rows.
constexpr int32_t MaxPanelBuilds = 20;
// A job cut mark this close to the page's left edge starts the job.
constexpr int32_t JobStartMarkLimitMu = 5000;
// With horizontal lines on, a label is this much lower than its template.
constexpr int32_t HorzLineAllowanceMu = 450;
// Used by MakePrePrintCutMarkLine; the lines of a cut mark pair take their width from the caller
// instead.
constexpr int32_t CutMarkLineWidthMu = 350;

// Both pointers lead to the same design item. The interface gives build, list and splits, the base
// item gives position and size. Neither pointer owns it, so the item must outlive the scan.
struct StripLabel {
    IPanelStripLabel* label;
    TDesignBoxBaseItem* item;
};

// The design as the rebuild reads it.
struct PanelScan {
    // Sorted by label index once the scan is done. makeTemplate keeps its templates in the same
    // order, so one index serves both.
    std::vector<StripLabel> labels;
    // Kept in the order of the box, which is also the order in which the printed lines get their
    // numbers.
    TDesignBoxItemArray lineItems;
    // Null when the design has no such mark. If several marks qualify, the last one in the box is
    // kept.
    TDesignBoxBaseItem* jobStart = nullptr;
    TDesignBoxBaseItem* jobEnd = nullptr;
};

// Tells whether a label divider yields a printed line: it must be visible, have a line type and
// not be a panel divider. Any other item gives false.
bool countedDivider(TDesignBoxBaseItem* item)
{
    const auto* d = dynamic_cast<TLabelDivider*>(item);
    return d && d->Visible() && d->LineOptions().LineType() != ltNone && !dynamic_cast<TLabelPanelDivider*>(item);
}

// Sorts each item into one group by the first test that fits, so the order of the tests matters.
// The result holds bare pointers into the box.
PanelScan scanPanelDesign(TDesignBox& box)
{
    PanelScan scan;
    for (auto* item : box.Items()) {
        auto* mark = dynamic_cast<IPanelCutMark*>(item);
        if (auto* label = dynamic_cast<IPanelStripLabel*>(item)) {
            scan.labels.push_back({label, item});
        } else if (dynamic_cast<TLabelDivider*>(item)) {
            // A divider that fails the test is dropped here and does not reach the later branches.
            if (countedDivider(item))
                scan.lineItems.push_back(item);
        } else if (mark && mark->GetCutMarkKind() != pckJob) {
            // A mark with a clear pen prints nothing, so it is left out before any number is given
            // to it.
            if (mark->GetActivePenStyle() != cpsClear)
                scan.lineItems.push_back(item);
        } else if (mark) {
            (item->muPos().x < JobStartMarkLimitMu ? scan.jobStart : scan.jobEnd) = item;
        } else if (dynamic_cast<TDesignBoxItemDivider*>(item)) {
            scan.lineItems.push_back(item);
        }
    }
    // The sort is stable: labels with the same index stay in box order, which keeps the choice of
    // the first label per build and list predictable.
    std::stable_sort(scan.labels.begin(), scan.labels.end(), [](const StripLabel& a, const StripLabel& b) {
        return a.label->GetLabelIndex() < b.label->GetLabelIndex();
    });
    return scan;
}

// The label list definitions of the current template option, in order.
QStringList templateListNames(const TTemplateSet& ts)
{
    // Without a template option, or with one that holds no label list definitions, the result is
    // the single name List1, so a panel can still be made.
    QStringList names;
    if (const TUserTemplateListSet* option = ts.GetUserTemplateListSet())
        for (int i = 0; i < option->GetCount(); ++i)
            if (const TUserTemplateList* l = option->getUTL(i); l && l->isLabelListDef())
                names << l->UserName();
    if (names.isEmpty())
        names << QStringLiteral("List1");
    return names;
}

// One list gives "Build 3", two give "Build 3 " and the name of the list. Label lists, label
// definitions and row counters are all found or named through this text, so a change here must
// suit them all. The index is used only with two or more names and must then be in range.
QString buildListName(int32_t buildNumber, const QStringList& listNames, int32_t listIndex)
{
    QString name = QStringLiteral("Build %1").arg(buildNumber);
    if (listNames.size() >= 2)
        name += QLatin1Char(' ') + listNames[listIndex];
    return name;
}

// What can make the rebuild fail, checked while the job is still as it was.
void checkPanelDesign(const PanelScan& scan, const QStringList& listNames)
{
    // Two is also the width of the table of first labels in makeTemplate, which is indexed by list
    // without a further check.
    if (listNames.size() != 1 && listNames.size() != 2)
        throw EDesignerException(
            QStringLiteral("Incorrect number of lists in Template for Patch Panel Configuration, needs 1 or 2"));
    for (const StripLabel& s : scan.labels) {
        const int32_t list = s.label->GetListIndex();
        if (list < 0 || list >= listNames.size())
            throw EDesignerException(QStringLiteral("Error in makeTemplate(); UTL not found"));
        // Build 0 is accepted: such a label gets a user template but no label list, brick or row
        // fields. The upper limit itself is valid too, because the table of first labels has one
        // row more than the limit.
        const int32_t build = s.label->GetBuildNumber();
        if (build < 0 || build > MaxPanelBuilds)
            throw EDesignerException(QStringLiteral("Error in makeTemplate(); build %1 is not between 0 and %2")
                                         .arg(build)
                                         .arg(MaxPanelBuilds));
    }
}

// Destroying a field renames the definition's others "Field1" ... in
// position order, so the pre-print fields are all found before any goes.
void destroyOldPrePrintFields(TJobSet& job)
{
    // Without a label set or definition set the pointer is null and the loop does not start.
    TLabelDefinitionSet* defs = job.Labelset ? job.Labelset->LabelDefinitionSet : nullptr;
    for (int d = 0; defs && d < defs->NumOfLabelDefinitions(); ++d) {
        TLabelDefinition* def = defs->GetLabelDefinition(d);
        std::vector<TQzBaseField*> old;
        for (int i = def->NumOfFields() - 1; i >= 0; --i) {
            // A field goes when it is a shape or a line and its name starts with pp_ in lower
            // case. Fields of other kinds stay, whatever their name.
            TQzBaseField* f = def->FieldSet->getField(i);
            if ((dynamic_cast<TQzShapeField*>(f) || dynamic_cast<TQzLineField*>(f)) &&
                f->UserName().startsWith(QStringLiteral("pp_"), Qt::CaseSensitive))
                old.push_back(f);
        }
        for (TQzBaseField* f : old)
            def->DestroyField(f);
    }
}

// Removes the bricks but keeps the lists, which makeTemplate then looks up by name and fills
// again. The job must have a label set; makeTemplate has checked that.
void emptyLabelLists(TJobSet& job)
{
    for (TLabelListSet* build : job.Labelset->Builds())
        for (int l = 0; l < build->Count(); ++l) {
            TLabelList* list = build->GetList(l);
            // The count is read afresh each time round and the last brick is taken, so the loop
            // ends because destroying a brick shortens the list.
            while (list->GetAll_Count() > 0) {
                TBrick* brick = list->GetBrick(list->GetAll_Count() - 1);
                // The brick lets go of its definition before it is destroyed, as the definition is
                // to be used again for the new bricks.
                if (auto* lb = dynamic_cast<TLabelBrick*>(brick))
                    lb->SetLabelDefinition(nullptr);
                list->DestroyBrick(brick);
            }
        }
}

// A line field along the long side of its rectangle: the short side is its width.
TQzLineField* makePrePrintLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t W, int32_t H, const QString& name,
                               plat::PenStyle style, bool vertical)
{
    // The cast is unchecked and relies on MakeLineField making a line field. A vertical rectangle
    // 350 wide and 4000 high becomes a line of width 350 and length 4000, turned by 90 degrees.
    auto* f = static_cast<TQzLineField*>(def.MakeLineField(L, T, W, H, name));
    f->SetmuLineWidth(vertical ? W : H);
    f->SetmuLineLength(vertical ? H : W);
    f->SetStyle(style);
    f->SetRotation(vertical ? 90 : 0);
    return f;
}

// The strips' lines: job marks, dividers, divider bars and cut marks.
class PrePrintLines {
public:
    // Keeps a reference to the designer and bare pointers to the definitions, so the object must
    // not outlive either. The strip height must not be zero, as positions are divided by it.
    PrePrintLines(const IPanelLabelDesigner& designer, TLabelDefinitionSet& prePrints, int32_t stripHeight)
        : fDesigner(designer), fStripHeight(stripHeight)
    {
        // Found by component name once: every line item asks for its strip.
        for (int s = 0; s < designer.StripCount(); ++s) {
            const QString name = QStringLiteral("PrePrint%1").arg(s);
            TLabelDefinition* found = nullptr;
            for (int i = 0; i < prePrints.NumOfLabelDefinitions() && !found; ++i)
                if (TLabelDefinition* d = prePrints.GetLabelDefinition(i); d->name().compare(name, Qt::CaseInsensitive) == 0)
                    found = d;
            // A missing definition is stored as null rather than skipped, so that place s still
            // stands for strip s + 1.
            fStrips.push_back(found);
        }
    }

    // Draws the job marks first, then the line items in scan order. The number counters run on
    // across the strips, so a name is not started again on the next strip.
    void build(const PanelScan& scan)
    {
        const TCutMarks marks = fDesigner.CutMarks();
        if (marks.Contains(cmJobStart) && scan.jobStart)
            jobMark(*scan.jobStart, QStringLiteral("pp_JobStart1"));
        if (marks.Contains(cmJobEnd) && scan.jobEnd)
            jobMark(*scan.jobEnd, QStringLiteral("pp_JobEnd1"));
        for (auto* item : scan.lineItems) {
            const auto* mark = dynamic_cast<IPanelCutMark*>(item);
            if (mark && mark->GetCutMarkKind() == pckPanel)
                panelCutMark(*item);
            else if (auto* divider = dynamic_cast<TLabelDivider*>(item))
                labelDivider(*divider);
            else if (auto* bar = dynamic_cast<TDesignBoxItemDivider*>(item))
                dividerBar(*bar);
            else if (mark && mark->GetCutMarkKind() == pckGroup)
                groupCutMark(*item);
        }
    }

private:
    // The definition of strip s (1-based); none for a strip off the roll.
    TLabelDefinition* strip(int32_t s) const
    {
        // Strip 1 is the first entry. The result can also be null for a strip on the roll whose
        // definition was not found, so callers test it before drawing.
        return s >= 1 && s <= int32_t(fStrips.size()) ? fStrips[size_t(s - 1)] : nullptr;
    }

    // Strip position of an item's top, in strips from the left margin.
    double stripPosition(const TDesignBoxBaseItem& item) const
    {
        return double(item.muPos().y - fDesigner.LeftMarginMu()) / fStripHeight;
    }
    // With strips 10000 high and a left margin of 2000, an item at 17000 has position 1.5 and lies
    // on strip 2. Truncation goes towards zero, so an item less than one strip above the margin
    // still counts as strip 1.
    int32_t stripOf(double q) const { return int32_t(std::trunc(q)) + 1; }

    // Each call uses up a number, starting at 0. The helpers that draw the marks add their own
    // ending, so the first field is called pp_CutMark0_1.
    QString cutMarkName() { return QStringLiteral("pp_CutMark%1").arg(fCutMarkNumber++); }

    // Goes on the first strip, but the two dashes are spaced by the height of the whole roll,
    // counted from the top of the mark.
    void jobMark(const TDesignBoxBaseItem& mark, const QString& name)
    {
        if (TLabelDefinition* first = strip(1))
            TDesignBoxHelper::MakePrePrintCutMarkPair(*first, mark.muPos().x, mark.muPos().y, mark.muSize().cx,
                                                      fDesigner.RollHeightMu(), name);
    }

    // Spreads the mark over the net strips, which follow the offset strips. The design gives its
    // left position, and its width when there is a single strip; the tops and lengths come from
    // the strip height.
    void panelCutMark(const TDesignBoxBaseItem& mark)
    {
        const int32_t n = fDesigner.NetStripCount(), o = fDesigner.OffsetStripCount(), h = fStripHeight;
        const int32_t left = mark.muPos().x;
        // One net strip, or none, takes a pair of dashes on the strip after the offset.
        if (n <= 1) {
            if (TLabelDefinition* d = strip(o + 1))
                TDesignBoxHelper::MakePrePrintCutMarkPair(*d, left, 0, mark.muSize().cx, h, cutMarkName());
            return;
        }
        int32_t first = 0, second = 0, top1 = 0, top2 = 0, length = h;
        switch (n) {
        // With strips 12000 high, both strips get a line from 3000 to 7000.
        case 2:
            first = o + 1, second = o + 2, top1 = top2 = h / 4, length = h / 3;
            break;
        // The first strip is marked in its second half and the third in its first half; the middle
        // strip stays blank.
        case 3:
            first = o + 1, second = o + 3, top1 = h / 2, top2 = 0, length = h / 2;
            break;
        // The two middle strips are marked, the first of them in its first half, the other in its
        // second half.
        case 4:
            first = o + 2, second = o + 3, top1 = 0, top2 = h / 2, length = h / 2;
            break;
        // From five strips up, two whole strips are marked, roughly a third in from each end.
        // Without offset, five strips give strips 2 and 4, and six give 2 and 5. The extra 1 for
        // six is added after the cap at the strip count, so strip() still has to check the result.
        default:
            first = std::min(int32_t(std::ceil(n / 3.0)) + o, fDesigner.StripCount());
            second = std::min(n + o - n / 3, fDesigner.StripCount()) + (n == 6 ? 1 : 0);
            break;
        }
        if (TLabelDefinition* d = strip(first))
            TDesignBoxHelper::MakePrePrintCutMarkLine(*d, left, top1, length, cutMarkName());
        // Both numbers can be capped to the same strip, which then gets one line instead of two on
        // top of each other.
        if (second != first)
            if (TLabelDefinition* d = strip(second))
                TDesignBoxHelper::MakePrePrintCutMarkLine(*d, left, top2, length, cutMarkName());
    }

    void labelDivider(const TLabelDivider& item)
    {
        const double q = stripPosition(item);
        TLabelDefinition* d = strip(stripOf(q));
        if (!d)
            return;
        const TLineOptions& line = item.LineOptions();
        const int32_t left = item.muPos().x, width = item.muSize().cx, height = item.muSize().cy;
        // A divider whose top falls exactly on a strip boundary starts at the strip's top; any
        // other starts halfway down, wherever in the strip it lies. At strip height 10000,
        // positions 1.2 and 1.5 both give 5000.
        const int32_t top = q != std::trunc(q) ? fStripHeight / 2 : 0;
        // A single line starts at the middle of the item, other types at its left edge. An item at
        // 1000 that is 600 wide gives 1300 for a single line; as a tram line with rails 100 wide
        // it gives 1000 and 1500.
        const int32_t x = line.LineType() == ltVertLine ? left + width / 2 : left;
        TDesignBoxHelper::MakePrePrintVertLine(*d, x, top, line.LineWidthMu(), height,
                                               QStringLiteral("pp_Divider%1").arg(fDividerNumber++), plat::psSolid);
        // A tram line's right rail is left out where it would run into the
        // feed-out and the last cut mark.
        if (line.LineType() == ltVertTramLines &&
            left < fDesigner.PageWidthMu() - width - fDesigner.FeedOutMu() - fDesigner.CutMarkWidthMu())
            TDesignBoxHelper::MakePrePrintVertLine(*d, left + width - line.LineWidthMu(), top, line.LineWidthMu(),
                                                   height, QStringLiteral("pp_Divider%1").arg(fDividerNumber++),
                                                   plat::psSolid);
    }

    void dividerBar(const TDesignBoxItemDivider& item)
    {
        TLabelDefinition* d = strip(stripOf(stripPosition(item)));
        if (!d)
            return;
        const int32_t left = item.muPos().x, width = item.muSize().cx, height = item.muSize().cy;
        // Shares its counter with the label dividers, so the numbers in pp_Line names may have
        // gaps.
        const QString name = QStringLiteral("pp_Line%1").arg(fDividerNumber++);
        // A horizontal bar lies along the bottom of its strip: 300 high on a strip of 10000, it
        // starts at 9700. A vertical bar starts at the strip's top, whatever its offset in the
        // design.
        if (item.Orientation() == TDesignOrientation::doHorz)
            TDesignBoxHelper::MakePrePrintHorzLine(*d, left, fStripHeight - height, width, height, name,
                                                   plat::psSolid);
        else
            TDesignBoxHelper::MakePrePrintVertLine(*d, left, 0, width, height, name, plat::psSolid);
    }

    // The item's top chooses the strip, but the dashes are measured from the strip's own top and
    // spaced by the item's height.
    void groupCutMark(const TDesignBoxBaseItem& item)
    {
        if (TLabelDefinition* d = strip(stripOf(stripPosition(item))))
            TDesignBoxHelper::MakePrePrintCutMarkPair(*d, item.muPos().x, 0, item.muSize().cx, item.muSize().cy,
                                                      cutMarkName());
    }

    const IPanelLabelDesigner& fDesigner;
    int32_t fStripHeight;
    std::vector<TLabelDefinition*> fStrips;
    int32_t fDividerNumber = 0;
    int32_t fCutMarkNumber = 0;
};

} // namespace

TQzLineField* TDesignBoxHelper::MakePrePrintVertLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t W,
                                                     int32_t H, const QString& name, plat::PenStyle style)
{
    return makePrePrintLine(def, L, T, W, H, name, style, true);
}

TQzLineField* TDesignBoxHelper::MakePrePrintHorzLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t W,
                                                     int32_t H, const QString& name, plat::PenStyle style)
{
    return makePrePrintLine(def, L, T, W, H, name, style, false);
}

// Draws two dashes, each a tenth of H long, at three and six tenths. With H 10000 and T 0 they run
// from 3000 to 4000 and from 6000 to 7000. The tenth is rounded down, so an H below 10 gives
// dashes of no length. The second dash is returned.
TQzLineField* TDesignBoxHelper::MakePrePrintCutMarkPair(TLabelDefinition& def, int32_t L, int32_t T, int32_t W,
                                                        int32_t H, const QString& name)
{
    const int32_t tenth = H / 10;
    const QString line = name + QStringLiteral("_1");
    MakePrePrintVertLine(def, L, T + 3 * tenth, W, tenth, line, plat::psSolid);
    return MakePrePrintVertLine(def, L, T + 6 * tenth, W, tenth, line, plat::psSolid);
}

TQzLineField* TDesignBoxHelper::MakePrePrintCutMarkLine(TLabelDefinition& def, int32_t L, int32_t T, int32_t H,
                                                        const QString& name)
{
    return MakePrePrintVertLine(def, L, T, CutMarkLineWidthMu, H, name + QStringLiteral("_1"), plat::psSolid);
}

// Works in a fixed order: check, build the new template set, hand it to the job, refill the label
// lists, lay out the row fields, draw the strips' lines, then set the print options. The early
// returns and the exceptions of checkPanelDesign come before the first change to the job.
void TDesignBoxHelper::makeTemplate(TDesignBox& box, QObject* Sender, TJobSet& job,
                                    const IPanelLabelDesigner& designer, const TMakeTemplateEvent& beforeMake,
                                    const TMakeTemplateEvent& afterMake)
{
    const int32_t stripHeight = designer.ActualStripHeightMu();
    // A strip of no height would divide by zero in the line placement.
    if (designer.StripHeightMu() == 0 || designer.RollHeightMu() == 0 || stripHeight <= 0)
        return;
    if (!job.TemplateSet || !job.Labelset)
        return;
    const PanelScan scan = scanPanelDesign(box);
    if (scan.labels.empty())
        return;
    TTemplateSet* old = job.TemplateSet;
    const QStringList listNames = templateListNames(*old);
    checkPanelDesign(scan, listNames);

    // The scan is already taken and holds bare pointers, so the handler must not destroy design
    // items, and items it adds are not picked up.
    if (beforeMake)
        beforeMake(Sender);

    old->setName(QStringLiteral("OldTempSet"));
    TUserTemplateListSet* oldOption = old->GetUserTemplateListSet();
    if (oldOption)
        oldOption->setName(QStringLiteral("OldUserTempListSet"));
    // Kept so that the new option can carry on the same user name.
    const QString optionName = oldOption ? oldOption->UserName() : QString();
    job.Labelset->setName(QStringLiteral("LabelSet"));
    // The old cut templates let go of their definitions before the old set is copied below.
    if (TCutTemplateList* oldCuts = old->GetCutTemplateList())
        for (int i = 0; i < oldCuts->NumOfCutTemplates(); ++i)
            oldCuts->GetCutTemplate(i)->SetLabelDefinition(nullptr);

    // The new template set; the job takes it over once it is complete.
    auto ts = std::make_unique<TTemplateSet>(nullptr);
    // The copy comes first, so that the names and sizes of this design, set after it, are the ones
    // that stand.
    ts->assign(*old);
    ts->setName(QStringLiteral("NewTempSet"));
    ts->SetPaperMuHeight(designer.RollHeightMu());
    ts->SetPaperMuWidth(designer.PageWidthMu());
    ts->SetSliceMuWidth(designer.PanelWidthMu(), designer.TemplateWidthMu());
    ts->SetFeed(true);
    TLabelDefinitionSet* prePrints = ts->PrePrintLabelDefinitionset;
    prePrints->setName(QStringLiteral("NewPrePrintLabDefSet"));
    TCutTemplateList* cuts = ts->GetCutTemplateList();
    // The left offset moves space from one margin to the other and leaves their sum alone: margins
    // of 2000 and 3000 with an offset of 500 become 2500 and 2500.
    cuts->Params.TopMargin = designer.LeftMarginMu() + designer.LeftOffsetMu();
    cuts->Params.BottomMargin = designer.RightMarginMu() - designer.LeftOffsetMu();
    TUserTemplateListSet* option = ts->GetUserTemplateListSet();
    option->FUserName = optionName;
    // Same order as the list names, so a label's list index picks both the name and the user list.
    std::vector<TUserTemplateList*> userLists;
    for (const QString& name : listNames)
        userLists.push_back(option->MakeUserTemplateList(name));

    // This switches the setting on and nothing here switches it off again.
    if (!designer.CutMarks().IsEmpty() || designer.PortVertLines() || designer.GroupVertLines())
        PrnRec().AllLines = true;

    const int32_t paperWidth = ts->GetPaperMuWidth();
    for (int32_t i = 0; i < designer.StripCount(); ++i) {
        TLabelDefinition* strip =
            prePrints->MakeLabelDefinition(paperWidth, stripHeight, 0, QStringLiteral("PrePrint%1").arg(i + 1));
        // The component name counts from 0 while the user name counts from 1. PrePrintLines looks
        // strips up by the component name, so the two places must keep the same form.
        strip->setName(QStringLiteral("PrePrint%1").arg(i));
        // Strips are stacked without gaps: with a margin of 2000, no offset and a height of 10000
        // they start at 2000, 12000 and 22000.
        cuts->MakeCutTemplate(0, designer.LeftMarginMu() + designer.LeftOffsetMu() + i * stripHeight, paperWidth,
                              stripHeight)
            ->SetLabelDefinition(strip);
    }

    // The first label of each build and list gives the rows of its definition.
    std::array<std::array<const StripLabel*, 2>, MaxPanelBuilds + 1> firstLabels{};
    int32_t highestBuild = 0;
    std::vector<TUserTemplate*> templates;
    templates.reserve(scan.labels.size());
    for (const StripLabel& s : scan.labels) {
        const int32_t build = s.label->GetBuildNumber(), list = s.label->GetListIndex();
        // Labels come in index order, so the one with the lowest index is kept. The pointer stays
        // valid because the scan is not changed.
        if (build > 0 && !firstLabels[size_t(build)][size_t(list)])
            firstLabels[size_t(build)][size_t(list)] = &s;
        highestBuild = std::max(highestBuild, build);
        const TPoint pos = s.item->muPos();
        const TSize size = s.item->muSize();
        TUserTemplate* t =
            userLists[size_t(list)]->MakeUserTemplate(pos.x, pos.y + designer.LeftOffsetMu(), size.cx, size.cy, 0);
        // The definition may be missing for a new build; the pass after the swap reads it back
        // from the template and makes one where it is null.
        t->SetLabelDefinition(job.GetLabelDefinitionByUserName(buildListName(build, listNames, list)));
        // Labels of build 0 are added too, or the templates would no longer line up with the
        // labels.
        templates.push_back(t);
    }
    // A list without labels, such as the second of two when the design uses just the first, still
    // gets one tiny template and a cut template.
    for (size_t l = 0; l < userLists.size(); ++l)
        if (userLists[l]->GetAll_Count() == 0) {
            cuts->MakeCutTemplate(0, 0, 5, 5);
            userLists[l]->MakeUserTemplate(0, 0, 5, 5, 0);
        }

    // From here the job holds the set. The pointers to its pre-print definitions and user
    // templates are used further on, so the set must be taken over as it is, not copied. The old
    // set is not touched again.
    job.ReplaceTemplateSet(ts.release());
    emptyLabelLists(job);

    for (size_t k = 0; k < scan.labels.size(); ++k) {
        const StripLabel& s = scan.labels[k];
        TUserTemplate* t = templates[k];
        const int32_t build = s.label->GetBuildNumber();
        if (!t || build <= 0)
            continue;
        const QString listName = buildListName(build, listNames, s.label->GetListIndex());
        // Labels of the same build and list share one label list, made when the first of them
        // needs it.
        TLabelList* list = job.GetLabelListByUserName(listName);
        if (!list)
            list = job.Labelset->MakeLabelList(listName);
        if (!list)
            continue;
        list->SetOffset(0);
        list->SetOffsetTo(OS_Label);
        // A template whose build has no definition yet gets one of that
        // name, as the job model makes them for new lists.
        TLabelDefinition* def = t->LabelDefinition();
        if (!def)
            def = job.GetLabelDefinitionByUserName(listName);
        if (!def)
            def = job.MakeLabelDefinition(t->GetmuWidth(), t->GetmuHeight(), 0, listName);
        // A split of 0 or less counts as 1. Three across, from 1000 with a width of 20000, gives
        // bricks at 1000, 21000 and 41000.
        for (int32_t across = 0; across < std::max(1, s.label->GetSplitAcross()); ++across) {
            // The definition is shared by the labels of one build and list, so the size of the
            // last of them stands. With horizontal lines on, a height of 12000 becomes 11550.
            def->muWidth = t->GetmuWidth();
            def->muHeight = t->GetmuHeight() - (designer.HorzLines() ? HorzLineAllowanceMu : 0);
            if (TLabelBrick* brick = list->MakeLabelBrick(t->muLeft() + across * t->GetmuWidth(), t->muTop(), def))
                brick->SetRotation(t->GetRotation());
        }
        // The template gives up the definition once the bricks hold it; until then it served to
        // carry the definition from the first pass to this one.
        t->SetLabelDefinition(nullptr);
    }

    for (int32_t build = 1; build <= highestBuild; ++build)
        for (const StripLabel* s : firstLabels[size_t(build)]) {
            if (!s)
                continue;
            const QString listName = buildListName(build, listNames, s->label->GetListIndex());
            TLabelDefinition* def = job.GetLabelDefinitionByUserName(listName);
            if (!def)
                continue;
            const int32_t rows = std::max(1, s->label->GetSplitDown());
            // Whole division: a height of 10000 in three rows gives 3333 each, and the remaining 1
            // stays unused.
            const int32_t rowHeight = def->muHeight / rows;
            // Rows run down the label, up it on a label turned upside down.
            const bool upsideDown = def->Rotation() == 180 || def->Rotation() == -180;
            // Upside down, the position starts at the far edge and is lowered before each row is
            // placed: three rows in 9000 start at 6000, 3000 and 0. The right way up, it is raised
            // after each row instead.
            int32_t top = upsideDown ? def->muHeight : 0;
            for (int32_t r = 1; r <= rows; ++r) {
                const QString counter = rows > 1 ? listName + QStringLiteral(" Row %1").arg(r) : listName;
                // A field that is already there is used again and just gets a new place, size and
                // counter name.
                TQzBaseField* field = def->GetFieldByUserName(QStringLiteral("Field%1").arg(r));
                if (!field)
                    field = def->MakeTextField(0, 0, 0, 0, QString());
                if (upsideDown)
                    top -= rowHeight;
                field->SetmuLeft(0);
                field->SetmuWidth(def->muWidth);
                field->SetmuTop(top);
                field->SetmuHeight(rowHeight);
                field->SetCounterName(counter);
                if (!upsideDown)
                    top += rowHeight;
            }
        }

    // Runs after the row pass, which finds its fields by name: removing fields renames the others
    // and could shift which one is Field1.
    destroyOldPrePrintFields(job);
    if (prePrints->NumOfLabelDefinitions() > 0)
        PrePrintLines(designer, *prePrints, stripHeight).build(scan);

    TTemplateSet* made = job.TemplateSet;
    job.Labelset->SetAltered(true);
    job.SetAltered(true);
    made->FMedia = QStringLiteral("THERMAL");
    made->FGFTLayout = gftAcross;
    made->FBFTLeft = 0;
    made->FBFTTop = 0;
    // The shifts are cleared in the calibration, the job info and the template alike, so that no
    // earlier shift from one of them moves the panel.
    CalibrationInForce().LeftShift = 0;
    CalibrationInForce().TopShift = 0;
    if (job.JobInfo) {
        job.JobInfo->SetmuLeftShift(0);
        job.JobInfo->SetmuTopShift(0);
    }
    made->SetTemplatemuLeftShift(0);
    made->SetTemplatemuTopShift(0);
    if (job.GetAltered())
        job.SetTemplateSetAltered(true);

    // These options belong to the program, not the job, so the values stay in force after this
    // call. The paper size is read from the job after the swap and so follows the new template.
    TThermalOptions& thermal = ProgramThermalOptions();
    thermal.SetRotated(true);
    thermal.SetPaperMuWidth(job.PapermuWidth());
    thermal.SetPaperMuHeight(job.PapermuHeight());
    // The print command starts from the template's own options: the strips
    // run along the roll there too, or the page is cut at the print head's
    // width.
    if (TThermalOptions* own = made->ThermOpts()) {
        own->SetRotated(true);
        own->SetPaperMuWidth(job.PapermuWidth());
        own->SetPaperMuHeight(job.PapermuHeight());
    }

    // Reached only when the whole rebuild has run; an early return or an exception leaves this
    // event out.
    if (afterMake)
        afterMake(Sender);
}
