/*
 * Page and build arithmetic for the designer's page slider, scroll bar, offset choices and
 * notices. For the slider, a step is chosen from the pixel widths, the step becomes one flag per
 * page, and the flags decide the text of a tick as it is asked for. Build and data line pages come
 * from dividing a position by the labels per page. The functions share no state, so the caller
 * carries the step and flags from one to the next.
 */
#include "workshop/model/WorkshopPaging.h"

#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListObj.h"
#include "document/TmpSet.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>

namespace workshop {

int32_t NiceStep(int32_t n)
{
    if (n <= 1)
        return 1;
    int64_t magnitude = 1;
    while (n / magnitude >= 10)
        magnitude *= 10;
    // Rounds the leading digit up: 23 has magnitude 10, f = 3, so m = 5 and the step is 50. The
    // 64-bit values keep the sum and product from overflowing near INT32_MAX.
    const int64_t f = (n + magnitude - 1) / magnitude;
    const int64_t m = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    return int32_t(std::min<int64_t>(magnitude * m, INT32_MAX));
}

int32_t PageTickStep(int32_t count, int32_t clientWidth, int32_t labelWidth, double spacing)
{
    if (count <= 1)
        return count + 1;
    const int32_t available = std::max(0, clientWidth - 24);
    if (labelWidth < 1)
        labelWidth = 10;
    if (available <= 100 || count <= 2)
        return count + 1;
    // There are count - 1 gaps between count pages. With 100 pages and 500 pixels available a page
    // has about 5.05 pixels; a label 30 wide needs 6 pages, which becomes step 10.
    const double perPage = std::max(0.0001, double(available) / std::max(count - 1, 1));
    const double need = std::ceil(labelWidth / perPage);
    int32_t step = need > 0 ? NiceStep(std::max<int32_t>(1, int32_t(std::min<double>(need, INT32_MAX)))) : 1;
    while (step < count) {
        // The gap counts only here, so a step wide enough for the number alone may still grow, for
        // example from 10 to 20.
        if (labelWidth + spacing > step * perPage) {
            step = NiceStep(step + 1);
            continue;
        }
        // The first multiple of the step above page 1 and the last one below count; with count 100
        // and step 10 these are 10 and 90.
        const int32_t first = (1 / step + 1) * step;
        const int32_t last = ((count - 1) / step) * step;
        if (first > 1 && last < count && last >= first)
            return step;
        break;
    }
    return count + 1;
}

std::vector<bool> PageShowEvery(int32_t pageCount, int32_t step)
{
    std::vector<bool> show(size_t(std::max(0, pageCount)), false);
    if (step < 1)
        return show;
    for (int32_t p = 1; p <= pageCount; ++p)
        show[size_t(p - 1)] = p % step == 0 && p <= pageCount - (step + 1) / 2;
    return show;
}

QString PageTickText(const std::vector<bool>& showEvery, int32_t pageCount, int32_t index, int32_t previousTick)
{
    if (index == 1 || index == pageCount)
        return QString::number(index);
    // A tick may stand for several pages, so a labelled page skipped since the previous tick is
    // still shown: from 8 to 11 with step 10 the text is "10".
    for (int32_t p = std::max(previousTick + 1, 1); p <= index && p <= int32_t(showEvery.size()); ++p)
        if (showEvery[size_t(p - 1)])
            return QString::number(p);
    return QString();
}

int32_t PageScrollLargeChange(int32_t pageCount)
{
    return pageCount <= 10 ? 2 : pageCount <= 50 ? 5 : pageCount <= 200 ? 10 : 25;
}

std::vector<TOffsetChoice> OffsetChoices(int32_t across, int32_t down)
{
    std::vector<TOffsetChoice> out;
    if (down > 1)
        out.push_back({QStringLiteral("Next Label"), OS_Label});
    if (across > 1)
        out.push_back({QStringLiteral("Next Line"), OS_Line});
    if (across + down > 2)
        out.push_back({QStringLiteral("Next Page"), OS_Page});
    return out;
}

int32_t BuildFirstPage(const std::vector<int32_t>& buildOffsets, int32_t build, int32_t labelsPerPage)
{
    if (labelsPerPage <= 0 || build < 1 || build > int32_t(buildOffsets.size()))
        return -1;
    std::vector<int32_t> offsets = buildOffsets;
    int32_t zeros = offsets.empty() ? 0 : int32_t(offsets[0] == 0);
    for (size_t i = 1; i < offsets.size(); ++i) {
        // The entry is tested before it is raised, otherwise a zero would no longer be recognised.
        // Offsets 0, 12, 20 become 0, 13, 21; at 4 labels per page build 3 gives page 5, counted
        // from 0.
        zeros += offsets[i] == 0;
        offsets[i] += zeros;
    }
    return offsets[size_t(build - 1)] / labelsPerPage;
}

int32_t DataItemPage(const TJobSet& job, int32_t build, int32_t list, int32_t index, int32_t labelsPerPage)
{
    if (labelsPerPage <= 0)
        return -1;
    const std::vector<int32_t> counts = TJobSetQueries::GetBuildCounts(job);
    int64_t sum = 0;
    // Adds up the builds before this one; builds beyond the counts add nothing.
    for (int32_t b = 0; b < build - 1 && b < int32_t(counts.size()); ++b)
        sum += counts[size_t(b)];
    double ratio = 1;
    TUserTemplateListSet* utls = job.GetUserTemplateListset();
    TUserTemplateList* utl = utls ? utls->getUTLByListIndex(list - 1) : nullptr;
    TLabelList* labels = job.Labelset ? TLabelsetHelper::GetLabelListByBuildList(*job.Labelset, build, list) : nullptr;
    // A list without bricks counts as missing: its ratio would divide by zero.
    if (utl && labels && !labels->FBrickList.empty())
        ratio = double(utl->FBrickList.size()) / double(labels->FBrickList.size());
    // With 20 lines in build 1, index 5 of build 2, 10 labels per page and ratio 1, 25 / 10 is cut
    // to page 2.
    return int32_t(std::trunc((index + sum) / double(labelsPerPage) * ratio));
}

QString GuidanceNotice(const QString& guide, const QString& remarks, const QString& dials, bool thermal)
{
    QString text;
    // Without thermal the guidance system and dials are left out, while remarks are kept.
    if (!guide.isEmpty() && thermal)
        text = plat::Format(QStringLiteral("Guidance System \"%s\" Required"), guide);
    if (!remarks.isEmpty())
        text = text.isEmpty() ? remarks : plat::Format(QStringLiteral("%s - %s"), text, remarks);
    QString dialText;
    if (!dials.isEmpty()) {
        const QStringList parts = dials.split(QLatin1Char(','));
        if (parts.size() == 2)
            dialText = plat::Format(QStringLiteral("Horizontal Dial: %s, Vertical Dial: %s"), parts[0], parts[1]);
    }
    if (!dialText.isEmpty() && thermal)
        text = text.isEmpty() ? dialText : plat::Format(QStringLiteral("%s - %s"), text, dialText);
    return text;
}

} // namespace workshop
