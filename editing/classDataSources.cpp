/*
 * Decides which import buttons are enabled and shown, finds the counters that belong to a field of
 * a build, and creates import sources by class name. TButtonTagAuth answers from feature switches
 * and the job's state alone. A source takes its indexes and object pointers in the constructor,
 * and doImport uses them to fill its counter lists. CreateImportSource depends on a registry that
 * RegisterImportSourceClasses must have filled first.
 */
#include "editing/classDataSources.h"

#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "editing/DataEntryClasses.h"
#include "foundation/Features.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

// Switch 6 is the Vuvizerod mode.
bool sw(int n) { return HasFeature(n); }

} // namespace

// Independent of isVisible: btDate, for instance, can be enabled here although isVisible hides it.
// Tags not listed are enabled.
bool TButtonTagAuth::isEnabled(TButtonTagEx aTag, bool isJobLocked, bool hasGS1Data, bool isThermal)
{
    switch (aTag) {
    case btImpIDS:
    case btImpOEMCSV:
        return false;
    case btImpCSV:
        // The switch and thermal part is the exact opposite of the one for btImpGS1CSV, so an
        // unlocked job has one of the two enabled, not both.
        return !isJobLocked && (!sw(15) || !isThermal);
    case btImpGS1CSV:
        return !isJobLocked && sw(15) && isThermal;
    case btImpXLS:
        return !isJobLocked && sw(11) && !hasGS1Data;
    case btLWImp:
        return !sw(6) && !hasGS1Data;
    case btLWAssets:
        return !hasGS1Data;
    case btSeq:
    case btRepeat:
    case btESym:
    case btSym:
        return !isJobLocked && !hasGS1Data;
    case btDate:
        return !hasGS1Data;
    case btImage:
        return !sw(6);
    case btImpAEM:
        return !sw(6) && !hasGS1Data;
    default:
        return true;
    }
}

// A locked job or GS1 data changes nothing here; those two affect isEnabled alone.
bool TButtonTagAuth::isVisible(TButtonTagEx aTag, bool /*isJobLocked*/, bool /*hasGS1Data*/, bool isThermal)
{
    switch (aTag) {
    case btImpIDS:
    case btImpOEMCSV:
    case btDate:
        return false;
    case btImpCSV:
        return !isThermal && !sw(15);
    case btImpGS1CSV:
        return !sw(6) && sw(15) && isThermal;
    case btImpXLS:
    case btLWImp:
    case btLWLogout:
    case btSeq:
    case btRepeat:
    case btImpAEM:
        return !sw(6);
    case btESym:
    case btSym:
        return !sw(6) && !sw(28);
    default:
        return true;
    }
}

// Goes by the text after the last dot, in any case. Other files, including those without an
// extension, return false with tag set to btMenu.
bool TButtonTagAuth::supportedFile(const QString& aFilename, TButtonTagEx& tag)
{
    const QString ext = QFileInfo(aFilename).suffix().toLower();
    tag = btMenu;
    // A csv file is given the spreadsheet tag here, not btImpCSV.
    if (ext == u"xls" || ext == u"xlsx" || ext == u"xli2" || ext == u"csv")
        tag = btImpXLS;
    else if (ext == u"txt")
        tag = btImpPaste;
    else
        return false;
    return true;
}

TBaseImportSource::TBaseImportSource(void* /*Owner*/, int aBuildIndex, int aListIndex, int aFieldIndex,
                                     TBuildLayers* aLayers, std::vector<TQzBaseField*> aFields,
                                     TDataStreamCollection* /*aDataStreams*/, TCounterSet* aCounterset)
    : fBuildIndex(aBuildIndex), fListIndex(aListIndex), fFieldIndex(aFieldIndex), fLayers(aLayers),
      fFields(std::move(aFields)), fCounterSet(aCounterset)
{
}

// Brings differently worded names to one form for the prefix test in doImport: "Build 1 Side 2"
// becomes "Build1List2".
QString TBaseImportSource::NormaliseCounterName(const QString& name)
{
    QString s = name;
    s.remove(QLatin1Char(' '));
    static const QRegularExpression listWords(QStringLiteral("Side|Top|Middle|Bottom|Label"),
                                              QRegularExpression::CaseInsensitiveOption);
    s.replace(listWords, QStringLiteral("List"));
    return s;
}

// Fills four lists in parallel, where one index means the same counter in each. They are cleared
// before the checks, so a call without a counter set or a valid field leaves them empty and the
// wheel and layer as they were.
void TBaseImportSource::doImport()
{
    aCounterList.clear();
    fPositions.clear();
    fWheelCounts.clear();
    fCombinations.clear();
    if (!fCounterSet || fFieldIndex < 0 || fFieldIndex >= int(fFields.size()) || !fFields[fFieldIndex])
        return;
    const QString buildPrefix = QStringLiteral("Build%1").arg(fBuildIndex + 1);
    const QString listPrefix = QStringLiteral("List%1").arg(fListIndex + 1);
    const QString fieldCounter = fFields[fFieldIndex]->CounterName();
    for (int i = 0; i < fCounterSet->NumOfCounters(); ++i) {
        TCounter* c = fCounterSet->getCounter(i);
        if (!c || c->UserName().compare(fieldCounter, Qt::CaseInsensitive) != 0)
            continue;
        const QString norm = NormaliseCounterName(c->UserName());
        // With build index 0 and list index 1, a name containing "List" must start with
        // "Build1List2"; a name without it needs "Build1" alone.
        const QString expected =
            norm.contains(QLatin1String("List"), Qt::CaseInsensitive) ? buildPrefix + listPrefix : buildPrefix;
        if (!norm.startsWith(expected, Qt::CaseInsensitive))
            continue;
        // Taken before the counter is added, so it is that counter's own index: 0, 1, 2 and so on.
        fPositions.push_back(int(aCounterList.size()));
        aCounterList.push_back(c);
        fWheelCounts.push_back(c->WheelCount());
        // Product of the wheels' cog counts. An empty wheel counts as 1 so that it does not turn
        // the product into 0: 10, 0 and 5 cogs give 50.
        int64_t combos = 1;
        for (TWheel* w : c->Wheels())
            combos *= std::max<int64_t>(1, w->CogCount());
        fCombinations.push_back(combos);
    }
    // Defaults for when there are no layers or nothing is selected: -1 for no wheel, and layer 0,
    // which also stands in for a negative layer index.
    fSelectedWheel = -1;
    fCurrentLayer = 0;
    if (fLayers) {
        if (fLayers->LayerIndex() >= 0)
            fCurrentLayer = fLayers->LayerIndex();
        if (TBuild* b = fLayers->CurrentLayer(); b && b->Selected())
            fSelectedWheel = b->IndexOfWheelName(b->WheelName());
    }
}

namespace {

using TImportSourceFactory = std::function<std::unique_ptr<TBaseImportSource>(
    int, int, int, TBuildLayers*, std::vector<TQzBaseField*>, TDataStreamCollection*, TCounterSet*)>;

// A static inside a function is built on first use, so the map exists whenever it is first asked
// for.
QMap<QString, TImportSourceFactory>& importSourceClasses()
{
    static QMap<QString, TImportSourceFactory> classes;
    return classes;
}

// T must derive from TBaseImportSource and take its constructor arguments. Keys are lower case, so
// lookups ignore case, and registering a name again replaces its entry.
template <class T> void registerSource(const QString& name)
{
    importSourceClasses().insert(name.toLower(), [](int b, int l, int f, TBuildLayers* layers,
                                                    std::vector<TQzBaseField*> fields, TDataStreamCollection* ds,
                                                    TCounterSet* cs) {
        return std::make_unique<T>(nullptr, b, l, f, layers, std::move(fields), ds, cs);
    });
}

} // namespace

void RegisterImportSourceClasses()
{
    registerSource<TLinkwareLiveImport>(QStringLiteral("TLinkwareLiveImport"));
    registerSource<TSpreadsheetImport>(QStringLiteral("TSpreadsheetImport"));
    registerSource<TCSVImport>(QStringLiteral("TCSVImport"));
    registerSource<TGS1Import>(QStringLiteral("TGS1Import"));
}

// After this CreateImportSource returns null for every name until the classes are registered
// again.
void UnregisterImportSourceClasses() { importSourceClasses().clear(); }

bool ImportSourceClassRegistered(const QString& name) { return importSourceClasses().contains(name.toLower()); }

std::unique_ptr<TBaseImportSource> CreateImportSource(const QString& className, int aBuildIndex, int aListIndex,
                                                      int aFieldIndex, TBuildLayers* aLayers,
                                                      std::vector<TQzBaseField*> aFields,
                                                      TDataStreamCollection* aDataStreams, TCounterSet* aCounterset)
{
    const auto it = importSourceClasses().constFind(className.toLower());
    // An unknown name gives null, so the caller must test the result.
    if (it == importSourceClasses().constEnd())
        return nullptr;
    return (*it)(aBuildIndex, aListIndex, aFieldIndex, aLayers, std::move(aFields), aDataStreams, aCounterset);
}
