/*
 * Holds one panel design text for the whole process, moves it between memory, a job's companion
 * file and a cache file, and separately parses the order codes of label stock. The static
 * TPanelJob methods share one PanelJobState, and both kinds of file pass through LoadFromFile and
 * SaveToFile under the same key. CacheFilePath calls InitJob when no folder is known yet, and
 * InitJob clears the text, so InitJob has to run before a design worth keeping is set.
 * TPanelOrderCode stands apart: parse fills its fields, which DescriptionText and toRFIDTag turn
 * into a stock record.
 */
#include "panels/model/classPanelJob.h"

#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"
#include "printing/Material.h"
#include "printing/RollManager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace {

// Clear and InitJob empty text and source together but leave a folder once taken, so the
// destructor still knows where the cache file lies after a job was closed.
struct PanelJobState {
    QString text;
    QString source;
    QString cacheFolder;
    bool changed = false;

    ~PanelJobState()
    {
        // Only the folder taken before: nothing else is safe this late.
        if (!cacheFolder.isEmpty())
            QFile::remove(cacheFolder + QLatin1String(TPanelJob::CacheFileName));
    }
};

// Built on the first call, so it does not depend on the order in which statics of other source
// files are set up. Its destructor runs at normal program end.
PanelJobState& state()
{
    static PanelJobState s;
    return s;
}

// n x 1000 when it fits in micrometres.
bool toMu(int64_t n, int32_t& out)
{
    // Dividing the limit instead of multiplying n keeps the test itself from overflowing: 2147483
    // passes and gives 2147483000, while 2147484 is refused. There is no lower bound, so callers
    // must not pass negative values.
    if (n > std::numeric_limits<int32_t>::max() / 1000)
        return false;
    out = int32_t(n * 1000);
    return true;
}

// parse casts the index to TMaterialType, so MaterialCodes has to keep the order of that enum; -1
// stands for an unknown code.
int materialOfCode(const QString& code)
{
    for (size_t i = 0; i < MaterialCodes.size(); ++i)
        if (MaterialCodes[i].compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

// ---- TPanelJob ----

void TPanelJob::InitJob()
{
    PanelJobState& s = state();
    if (s.cacheFolder.isEmpty()) {
        s.cacheFolder = GetUserDataFolder();
        if (!s.cacheFolder.endsWith(QLatin1Char('/')))
            s.cacheFolder += QLatin1Char('/');
    }
    s.text.clear();
    s.source.clear();
    s.changed = false;
}

void TPanelJob::Clear()
{
    state().text.clear();
    state().source.clear();
}

const QString& TPanelJob::JobJson() { return state().text; }

const QString& TPanelJob::SourceFileName() { return state().source; }

QString TPanelJob::UnusableDesignText(const QString& aReason)
{
    const QString& file = state().source;
    const QString where = file.isEmpty() ? QString() : plat::Format(QStringLiteral(" (%s)"), QDir::toNativeSeparators(file));
    return plat::Format(QStringLiteral("The panel design saved with this job%s cannot be used:\r\n%s\r\n\r\n"
                                       "The designer opens on the job's own template."),
                        where, aReason);
}

void TPanelJob::SetJobJson(const QString& text)
{
    if (state().text != text)
        state().text = text;
}

QString TPanelJob::CompanionFileName(const QString& aJobFileName)
{
    const QFileInfo info(aJobFileName);
    const QString name = info.fileName();
    // The dot is searched in the file name alone, so one in a folder name does not count. For
    // "jobs.v2/Rack 1.qzj" the name has 10 characters with the dot at 6, so cut is 18 - 4 = 14,
    // which leaves "jobs.v2/Rack 1".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype cut = aJobFileName.size() - (dot < 0 ? 0 : name.size() - dot);
    return aJobFileName.left(cut) + QLatin1String(CompanionExt);
}

void TPanelJob::LoadJobCompanionFile(const QString& aJobFileName) { LoadFromFile(CompanionFileName(aJobFileName)); }

void TPanelJob::SaveJobCompanionFile(const QString& aJobFileName)
{
    // An empty job name would become the bare name ".qzpp", which SaveToFile would accept as a
    // file name.
    if (!aJobFileName.isEmpty())
        SaveToFile(CompanionFileName(aJobFileName));
}

void TPanelJob::LoadFromFile(const QString& aFileName)
{
    if (aFileName.isEmpty() || !QFileInfo::exists(aFileName))
        return;
    TLockedStream stream;
    // Reading comes first because it may raise; text and source are then still those of the
    // previous design.
    stream.LoadFromFile(aFileName, DataFileKey());
    SetJobJson(QString::fromUtf8(stream.Content()));
    state().source = aFileName;
}

void TPanelJob::SaveToFile(const QString& aFileName)
{
    if (state().text.isEmpty() || aFileName.isEmpty())
        return;
    TLockedStream stream;
    stream.SetContent(state().text.toUtf8());
    stream.SaveToFile(aFileName, DataFileKey());
}

QString TPanelJob::CacheFilePath()
{
    if (state().cacheFolder.isEmpty())
        InitJob();
    return state().cacheFolder + QLatin1String(CacheFileName);
}

void TPanelJob::SaveToCache()
{
    // When writing raises, Clear is not reached and the design stays in memory.
    SaveToFile(CacheFilePath());
    Clear();
}

bool TPanelJob::LoadFromCache(bool aOverwrite)
{
    if (!aOverwrite && !state().text.isEmpty())
        return false;
    const QString cache = CacheFilePath();
    if (!QFileInfo::exists(cache))
        return false;
    // The source becomes the cache file's path. Loading leaves the file on disk until ClearCache
    // or the end of the program removes it.
    LoadFromFile(cache);
    return true;
}

void TPanelJob::ClearCache()
{
    const QString cache = CacheFilePath();
    if (QFileInfo::exists(cache))
        QFile::remove(cache);
}

bool TPanelJob::PanelJobCacheActive() { return state().changed; }

void TPanelJob::ClearChanged() { state().changed = false; }

// ---- TPanelOrderCode ----

bool TPanelOrderCode::ReadFromCode(const QString& orderCode) { return parse(orderCode, false); }

bool TPanelOrderCode::ReadFromPartNumber(const QString& partNumber) { return parse(partNumber, true); }

bool TPanelOrderCode::isPatchPanel(const QString& material)
{
    // Parses into a throwaway object, so terminal-block codes and strip code "00" are refused just
    // as in ReadFromCode.
    TPanelOrderCode code;
    return code.ReadFromCode(material);
}

bool TPanelOrderCode::parse(const QString& code, bool anyPanel)
{
    const bool pp = code.startsWith(QLatin1String("PP/"), Qt::CaseInsensitive);
    const bool tb = anyPanel && code.startsWith(QLatin1String("TB/"), Qt::CaseInsensitive);
    if ((!pp && !tb) || code.size() <= 11)
        return false;
    QString body = code;
    // Text from the first bracket on is left out of the split, though it counted for the length
    // test above and stays in fOrderCode.
    if (const qsizetype bracket = body.indexOf(QLatin1Char('(')); bracket >= 0)
        body.truncate(bracket);
    static const QRegularExpression separators(QStringLiteral("[/-]"));
    // "PP/K4-06/50X2TW" splits into "PP", "K4", "06" and "50X2TW"; further parts are ignored.
    const QStringList parts = body.split(separators);
    if (parts.size() < 4 || parts[0] != (pp ? QLatin1String("PP") : QLatin1String("TB")))
        return false;

    fMaterialCode = parts[1];
    const int material = materialOfCode(parts[1]);
    if (material >= 0)
        fMaterialType = TMaterialType(material);

    bool isNumber = false;
    const int64_t strip = parts[2].toLongLong(&isNumber);
    // Set to 0 before the conversion, so a strip part that is no number ends as 0 and is refused
    // below instead of keeping the height of an earlier parse.
    fStripHeightMu = 0;
    if (isNumber && strip > 0 && !toMu(strip, fStripHeightMu))
        return false;

    const QString& roll = parts[3];
    // Only the leading digits form the roll width: "50X2TW" has two, giving 50 mm or 50000
    // micrometres. A part that starts with a letter leaves the width at 0, which is refused below.
    qsizetype digits = 0;
    while (digits < roll.size() && roll[digits] >= QLatin1Char('0') && roll[digits] <= QLatin1Char('9'))
        ++digits;
    fRollHeightMu = 0;
    // More digits than any int64 could hold cannot fit in micrometres either.
    if (digits > 18 || (digits > 0 && !toMu(roll.left(digits).toLongLong(), fRollHeightMu)))
        return false;

    fRollCount = 1;
    // Reads a single digit after the first "X", so "50X2TW" means 2 rolls; without such a digit
    // the count stays 1. isDigit also accepts digits of other scripts, and the limit of 128 keeps
    // those out of the subtraction from '0'.
    if (const qsizetype x = roll.indexOf(QLatin1Char('X')); x >= 0 && x + 1 < roll.size()
                                                             && roll[x + 1].isDigit() && roll[x + 1].unicode() < 128)
        fRollCount = roll[x + 1].unicode() - '0';
    if (fRollCount < 1)
        fRollCount = 1;

    // Part numbers write "00" for the automatic strips: strip height 0.
    const bool stripOk = fStripHeightMu > 0 || (anyPanel && isNumber && strip == 0);
    if (material < 0 || fRollHeightMu <= 0 || !stripOk)
        return false;
    // Reached by accepted codes only, so after a refusal these three fields still describe the
    // last accepted code, unlike the ones set above.
    fTerminalBlock = tb;
    fOrderCode = code;
    // Keeps what precedes the first capital "W": "PP/K4-06/50X2TW" gives "PP/K4-06/50X2T".
    const qsizetype w = code.indexOf(QLatin1Char('W'));
    fSoftware = w < 0 ? code : code.left(w);
    return true;
}

QString TPanelOrderCode::DescriptionText() const
{
    return QStringLiteral("Tessaly\u00AE Thermal Patch Panel Labels\r\n")
           + plat::Format(QStringLiteral("%dmm strips"), fStripHeightMu / 1000) + QStringLiteral("\r\n")
           + MaterialNames[size_t(fMaterialType)] + QStringLiteral(" WHITE");
}

void TPanelOrderCode::toRFIDTag(TMaterial& tagData, const QString& ProductVersion, const QString& urlYouTube,
                                const QString& urlBuyUK, const QString& urlBuyUS) const
{
    // fRollCount is 0 until a code has been parsed; at least 1 keeps the division in the loop
    // below valid.
    const int32_t rolls = std::max(1, fRollCount);
    tagData.SetOrderCode(fOrderCode);
    tagData.SetSoftware(fSoftware);
    tagData.SetDescription(DescriptionText());
    tagData.SetPageHeight(fRollHeightMu / 1000);
    tagData.SetWastage(1);
    tagData.SetBuffer(100);
    tagData.SetLong(rolls * RollLengthMM);
    // Two rolls give a length of 2 x 25000 = 50000 mm. The quantity is handed over before the loop
    // reads AbsQty, which it shares out equally among the rolls.
    tagData.RollQty(rolls * RollLengthMM, rolls);
    tagData.Box().Clear();
    for (int32_t r = 0; r < rolls; ++r)
        tagData.Box().PutRollInBox(tagData.AbsQty() / rolls, 0);
    tagData.SetVersionText(ProductVersion);
    tagData.SetURLYouTube(urlYouTube);
    tagData.SetURLBuyUK(urlBuyUK);
    tagData.SetURLBuyUS(urlBuyUS);
}
