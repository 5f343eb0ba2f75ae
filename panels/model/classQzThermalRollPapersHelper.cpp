/*
 * Turns the layouts of a roll width into list entries and a strip height into its split codes.
 * Both functions only read the paper table, but the entries keep pointers into it, so the table
 * must outlive the list.
 */
#include "panels/model/classQzThermalRollPapersHelper.h"

#include "panels/model/Designer_Base.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QStringList>

int32_t ListPaperLayouts(const TQzPaperSize& aPaperSize, TPaperLayoutEntries& aStrings, int32_t aHeightMu,
                         TDesignMeasurementUnit aMeasurementUnit)
{
    const TQzPaperLayout* closest = aPaperSize.Layouts().FindClosestMu(aHeightMu);
    int32_t found = -1;
    for (const auto& layout : aPaperSize.Layouts()) {
        // The index is taken before the append: with 3 entries already listed and the second
        // layout matching, it is 4.
        if (layout.get() == closest)
            found = int32_t(aStrings.size());
        aStrings.append({layout->GetDescription(aMeasurementUnit), layout.get()});
    }
    return found;
}

QString LayoutSplitCodes(const TQzPaperLayout& aLayout)
{
    const int32_t n = std::max(1, aLayout.stripHeightMu() / MinSplitHeightMu);
    QStringList codes;
    for (int32_t i = 1; i <= n; ++i)
        codes << QStringLiteral("1%1").arg(i);
    return codes.join(QLatin1Char(','));
}
