/*
 * Builds the list of stock template entries and answers lookups in it. AddFile loads one template
 * file into an entry and settles which of several files for the same template stays; LoadXML lays
 * the values of a catalogue item over an entry, and AssignXMLProps hands the result to a job's
 * template set. The lookups by file name and alias use indexes that are rebuilt on demand, so code
 * that changes the list has to mark them stale. A list that is not a copy owns its entries and
 * deletes those it drops through Delete, Clear or AddFile.
 */
#include "shell/TemplateCatalogue.h"

#include "editing/JobOptions.h"
#include "foundation/FieldDefs.h"
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "printing/options/ThermalOptions.h"
#include "shell/TemplatesXml.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// Bumped by every change of any entry's aliases: the lists' alias indexes
// are stale then.
std::atomic<uint64_t> g_aliasGeneration{1};

using CatalogueValue::Flag;
using CatalogueValue::FirstLetter;

// Drops the last four characters whatever they are: "AP05.abc" gives "AP05", and a name of four
// characters or fewer gives empty text.
QString baseNameOf(const QString& fileName) { return fileName.left(std::max<qsizetype>(0, fileName.size() - 4)); }

bool g_identityIndex = true;


// Every value of one catalogue item, read before anything of the entry
// changes: an item that fails leaves its entry as it was.
struct TItemValues {
    QString split1 = QStringLiteral("11,12,13"), split2 = QStringLiteral("21,31,99");
    QString media;
    bool thermal = false;
    int sensor = tseNone, sensitivity = tsvMedium;
    uint8_t speed = 2;
    QString offset;
    // An optional left unset means the item lacks that element; LoadXML then keeps what the entry
    // already has, usually from its template file.
    std::optional<int32_t> darkness, delay, cutPos, doublePrint;
    std::optional<bool> rotated, feed, cutter, doubleHeat, rollBack;
    std::optional<QString> dials;
    QString ribbon, guide, dialsImage, dialsVideo, ribbonImage, ribbonVideo, guideImage, guideVideo,
        sensorPositionImage, sensorPositionVideo, cutterAction;
    bool lines = false;
    plat::PenStyle lineStyle = plat::psSolid;
    int32_t lineSize = 1000;
    bool hsLineFull = false;
    std::optional<int32_t> mainZoom, layoutZoom;
    bool fineTune = false;
    int32_t top = 0, left = 0, height = 0, width = 0, maxV = 0, maxH = 0, imgWidth = 0, imgHeight = 0;
    QString topImg = QStringLiteral("Rectangle.jpg"), botImg = QStringLiteral("Rectangle.jpg");
    GFTFormat layout = gftPaged;
    QStringList aliases;
    QString remarks;
    std::optional<bool> listOrder;
};

// Only reads, and may throw on a malformed number, so it has to finish before LoadXML assigns its
// first field.
TItemValues readItem(const TXMLItemType& item)
{
    TItemValues v;
    const TXMLSplitsType splits = item.Splits();
    if (splits.Count() > 0) {
        // Without any Split both defaults stand. A single Split replaces the first text and
        // empties the second, so the default "21,31,99" is not paired with a first split the item
        // chose itself.
        v.split1 = splits.Split(0);
        v.split2 = splits.Count() > 1 ? splits.Split(1) : QString();
    }
    v.media = item.HasMedia() && !item.Media().isEmpty() ? item.Media().toUpper() : QStringLiteral("LASER");
    if ((v.thermal = item.HasThermal())) {
        const TXMLThermalType t = item.Thermal();
        // FirstLetter gives 'N' for empty text, which none of these tests looks for, so an empty
        // value falls through to the last choice: no sensor, speed 2, medium sensitivity.
        // "Reflect" and "r" both give tseReflect.
        const QChar sensor = FirstLetter(t.Sensor());
        v.sensor = sensor == QLatin1Char('R') ? tseReflect : sensor == QLatin1Char('S') ? tseSeeThrough : tseNone;
        const QChar speed = FirstLetter(t.Speed());
        v.speed = speed == QLatin1Char('F') ? 4 : speed == QLatin1Char('M') ? 3 : 2;
        const QChar sens = FirstLetter(t.Sensitivity());
        v.sensitivity = sens == QLatin1Char('H') ? tsvHigh : sens == QLatin1Char('L') ? tsvLow : tsvMedium;
        v.offset = t.Offset();
        if (t.HasDarkness())
            v.darkness = t.Darkness();
        if (t.HasRotate())
            v.rotated = Flag(t.Rotate());
        if (t.HasFeed())
            v.feed = Flag(t.Feed());
        if (t.HasDelay())
            v.delay = t.Delay();
        if (t.HasDials())
            v.dials = t.Dials();
        // These texts are not optional: for a thermal item LoadXML overwrites the entry's values
        // with them even when they are empty.
        v.ribbon = t.Ribbon();
        v.guide = t.GuidanceSystem();
        v.dialsImage = t.DialsImage();
        v.dialsVideo = t.DialsVideo();
        v.ribbonImage = t.RibbonImage();
        v.ribbonVideo = t.RibbonVideo();
        v.guideImage = t.GuidanceSystemImage();
        v.guideVideo = t.GuidanceSystemVideo();
        v.sensorPositionImage = t.SensorPositionImage();
        v.sensorPositionVideo = t.SensorPositionVideo();
        v.cutterAction = FirstLetter(t.CutterAction()) == QLatin1Char('T') ? QStringLiteral("THROUGH")
                                                                          : QStringLiteral("REVERSE");
        // The cutter is only ever on under the CUTTER switch.
        if (!HasFeature(swCutter))
            v.cutter = false;
        else if (t.HasCutter())
            v.cutter = Flag(t.Cutter());
        if (t.HasCutPos())
            v.cutPos = t.CutPos();
        if (t.HasDoublePrint())
            v.doublePrint = t.DoublePrint();
        if (t.HasDoubleHeat())
            v.doubleHeat = Flag(t.DoubleHeat());
        if (t.HasRollBack())
            v.rollBack = Flag(t.RollBack());
    }
    if ((v.lines = item.HasLines())) {
        const TXMLLinesType l = item.Lines();
        v.lineStyle = FirstLetter(l.LineType()) == QLatin1Char('D') ? plat::psDot : plat::psSolid;
        v.lineSize = l.LineSize();
        v.hsLineFull = FirstLetter(l.CutLine()) == QLatin1Char('F');
    }
    if (item.HasMZoom())
        v.mainZoom = item.MZoom();
    if (item.HasGZoom())
        v.layoutZoom = item.GZoom();
    // Without this element the zeros, the "Rectangle.jpg" names and the paged layout of
    // TItemValues stand, and LoadXML writes them too.
    if ((v.fineTune = item.HasFineTune())) {
        const TXMLFineTuneType f = item.FineTune();
        v.top = f.TM();
        v.left = f.LM();
        v.height = f.VS();
        v.width = f.HS();
        v.maxH = f.MaxH();
        v.maxV = f.MaxV();
        v.topImg = f.TopImgName();
        v.botImg = f.BotImgName();
        v.imgWidth = f.ImgMuWidth();
        v.imgHeight = f.ImgMuHeight();
        v.layout = CatalogueValue::Layout(f.Layout());
    }
    const TXMLAliasesType aliases = item.PreviousNames();
    for (int i = 0; i < aliases.Count(); ++i)
        v.aliases << aliases.Alias(i);
    v.remarks = item.Remarks();
    if (item.HasListOrder())
        v.listOrder = Flag(item.ListOrder());
    return v;
}

} // namespace

// ---------------------------------------------------------------- TTemplateFile

TTemplateFile::TTemplateFile(plat::Component* AOwner) : TTemplateSet(AOwner) {}

// Keeps the upper-cased copy in step, which IndexByName uses as its key. A list is not told of the
// change, so the name should be set before the entry joins one, as AddFile does.
void TTemplateFile::SetTemplateFileName(const QString& v)
{
    FTemplateFileName = v;
    FUpperFileName = v.toUpper();
}

void TTemplateFile::SetSplit1(const QString& v) { FEntrySplit1 = v.isEmpty() ? QStringLiteral("00") : v; }

// Looks at the first split as it is now, so SetSplit1 has to be called before this.
void TTemplateFile::SetSplit2(const QString& v)
{
    FEntrySplit2 = FEntrySplit1 == QLatin1String("00") ? QString() : v;
}

QString TTemplateFile::Alias(int index) const
{
    return index >= 0 && index < AliasCount() ? FAliases[size_t(index)] : QString();
}

// The alias and its key sit at the same index in two vectors and must change together. The counter
// tells every list, whichever holds this entry, that its alias index is stale.
void TTemplateFile::SetAlias(int index, const QString& v)
{
    if (index < 0 || index >= AliasCount())
        return;
    FAliases[size_t(index)] = v;
    FAliasKeys[size_t(index)] = (v + TemplateFileExt()).toUpper();
    ++g_aliasGeneration;
}

void TTemplateFile::addAlias(const QString& alias)
{
    FAliases.push_back(alias);
    // The key carries the template extension, so one upper-cased file name can be looked up among
    // the file names and the aliases alike.
    FAliasKeys.push_back((alias + TemplateFileExt()).toUpper());
    ++g_aliasGeneration;
}

QString TTemplateFile::NormCat() const { return StripToAlphanumeric(FCAT, false); }
QString TTemplateFile::NormApp() const { return StripToAlphanumeric(FAPP, false); }
QString TTemplateFile::NormName() const { return StripToAlphanumeric(FTYP, false); }
QString TTemplateFile::NormPart() const { return StripToAlphanumeric(FQzPartNum, false); }

// Compares exactly, case included. Testing only this entry's texts for emptiness is enough, since
// equal texts on the other side are then non-empty too. Two entries without a part number are
// therefore never the same template.
bool TTemplateFile::Equal(const TTemplateFile* compare) const
{
    return compare && !FAPP.isEmpty() && !FTYP.isEmpty() && !FQzPartNum.isEmpty() && FAPP == compare->FAPP
        && FTYP == compare->FTYP && FQzPartNum == compare->FQzPartNum;
}

bool TTemplateFile::TemplateIs(const QString& tmpType, bool byApp) const
{
    return (byApp ? NormApp() : NormPart()).startsWith(StripToAlphanumeric(tmpType, false));
}

bool TemplateIs(const TTemplateFile* entry, const QString& tmpType, bool byApp)
{
    return entry && entry->TemplateIs(tmpType, byApp);
}

// All values are read before the first is stored, so a malformed number leaves the entry
// untouched. Aliases are appended, not replaced: applying a second item adds its aliases to those
// of the first.
void TTemplateFile::LoadXML(const TXMLItemType& item)
{
    const TItemValues v = readItem(item);
    // Stored directly, so the texts stay as the item gives them, without the "00" that SetSplit1
    // puts in place of empty text.
    FEntrySplit1 = v.split1;
    FEntrySplit2 = v.split2;
    FMedia = v.media;
    if (v.thermal) {
        SetSensor(v.sensor);
        FSpeed = v.speed;
        SetSensitivity(v.sensitivity);
        // Starts from the present offsets because a text without a comma sets x alone: with (3,7)
        // in the entry, "12" gives (12,7) and "12,5" gives (12,5). Empty text gives (0,7).
        int32_t x = GetOffsetX(), y = GetOffsetY();
        CatalogueValue::Offset(v.offset, x, y);
        SetOffsetY(y);
        SetOffsetX(x);
        if (v.darkness)
            SetDarkness(*v.darkness);
        if (v.rotated)
            SetRotated(*v.rotated);
        if (v.feed)
            SetFeed(*v.feed);
        if (v.delay)
            SetDelay(*v.delay);
        if (v.dials)
            FDials = *v.dials;
        FRibbon = v.ribbon;
        FGuide = v.guide;
        FDialsImage = v.dialsImage;
        FDialsVideo = v.dialsVideo;
        FRibbonImage = v.ribbonImage;
        FRibbonVideo = v.ribbonVideo;
        FGuideImage = v.guideImage;
        FGuideVideo = v.guideVideo;
        FSensorPositionImage = v.sensorPositionImage;
        FSensorPositionVideo = v.sensorPositionVideo;
        SetCutterAction(v.cutterAction);
        // Without the cutter feature readItem stores false here instead of leaving it unset, so a
        // thermal item turns the cutter off whatever the template file said.
        if (v.cutter)
            SetCutterOn(*v.cutter);
        if (v.cutPos)
            SetCutPos(*v.cutPos);
        if (v.doublePrint)
            FEntryDoublePrint = *v.doublePrint;
        if (v.doubleHeat)
            FEntryDoubleHeat = *v.doubleHeat;
        if (v.rollBack)
            FEntryRollBack = *v.rollBack;
    }
    // The flag follows the item each time; style and size keep their former values when the item
    // has no line settings.
    FLineOverride = v.lines;
    if (v.lines) {
        FLineStyle = v.lineStyle;
        FLineSize = v.lineSize;
        FHSLineFull = v.hsLineFull;
    }
    if (v.mainZoom)
        SetMainZoom(*v.mainZoom);
    if (v.layoutZoom)
        FLayoutZoom = *v.layoutZoom;
    // Written for every item, with or without fine tuning: an item that has none resets these to
    // the defaults of TItemValues.
    FBFTTop = v.top;
    FBFTLeft = v.left;
    FBFTHeight = v.height;
    FBFTWidth = v.width;
    FMaxFTH = v.maxH;
    FMaxFTV = v.maxV;
    SetTopImgName(v.topImg);
    SetBotImgName(v.botImg);
    FImgMuWidth = v.imgWidth;
    FImgMuHeight = v.imgHeight;
    FGFTLayout = v.layout;
    for (const QString& a : v.aliases)
        addAlias(a);
    FEntryRemarks = v.remarks;
    if (v.listOrder)
        FEntryListOrder = *v.listOrder;
}

// Reads Split1, Split2, Remarks, DoublePrint, DoubleHeat, RollBack and ListOrder from the entry's
// own catalogue values, not from the template set properties of the same names. A job has to load
// its template file first, or that load could overwrite what is copied here.
bool AssignXMLProps(const TTemplateFile* entry, TTemplateSet* target)
{
    if (!entry || !target)
        return false;
    const TTemplateFile& e = *entry;
    TTemplateSet& t = *target;
    t.FMedia = e.FMedia;
    t.SetSplit1(e.Split1());
    t.FSplit2 = e.Split2();
    t.SetSensor(e.GetSensor());
    t.SetSensitivity(e.GetSensitivity());
    t.SetOffsetX(e.GetOffsetX());
    t.SetOffsetY(e.GetOffsetY());
    t.SetRotated(e.GetRotated());
    t.SetDarkness(e.GetDarkness());
    t.FSpeed = e.FSpeed;
    t.SetMainZoom(e.FMainZoom);
    t.FLayoutZoom = e.FLayoutZoom;
    t.FLineOverride = e.FLineOverride;
    t.FLineStyle = e.FLineStyle;
    t.FLineSize = e.FLineSize;
    t.FHSLineFull = e.FHSLineFull;
    // LoadXML does not set the paper positions and the shift; they are what the entry otherwise
    // holds.
    t.SetPaperHPos(e.GetPaperHPos());
    t.SetPaperVPos(e.GetPaperVPos());
    t.SetHShift(e.GetHShift());
    t.SetDelay(e.GetDelay());
    t.SetFeed(e.FFeed);
    t.FDials = e.FDials;
    t.FGuide = e.FGuide;
    t.FRibbon = e.FRibbon;
    t.FDialsImage = e.FDialsImage;
    t.FRibbonImage = e.FRibbonImage;
    t.FDialsVideo = e.FDialsVideo;
    t.FRibbonVideo = e.FRibbonVideo;
    t.FGuideImage = e.FGuideImage;
    t.FGuideVideo = e.FGuideVideo;
    t.FSensorPositionImage = e.FSensorPositionImage;
    t.FSensorPositionVideo = e.FSensorPositionVideo;
    t.SetCutPos(e.GetCutPos());
    t.FBFTTop = e.FBFTTop;
    t.FBFTLeft = e.FBFTLeft;
    t.FBFTHeight = e.FBFTHeight;
    t.FBFTWidth = e.FBFTWidth;
    t.FMaxFTV = e.FMaxFTV;
    t.FMaxFTH = e.FMaxFTH;
    t.SetRemarks(e.Remarks());
    t.FListOrder = e.ListOrder();
    t.SetTopImgName(e.FTopImgName);
    t.SetBotImgName(e.FBotImgName);
    t.FImgMuWidth = e.FImgMuWidth;
    t.FImgMuHeight = e.FImgMuHeight;
    t.FGFTLayout = e.FGFTLayout;
    t.SetDoublePrint(e.DoublePrint());
    t.SetDoubleHeat(e.DoubleHeat());
    t.SetRollBack(e.RollBack());
    return true;
}

// ---------------------------------------------------------------- TTemplateFiles

TTemplateFiles::TTemplateFiles(plat::Component* AOwner, bool bIsCopy) : FOwner(AOwner), FIsCopy(bIsCopy) {}

TTemplateFiles::~TTemplateFiles() { Clear(); }

// A copy list merely refers to entries of another list, so deleting here would free them twice.
void TTemplateFiles::release(TTemplateFile* e) const
{
    if (!FIsCopy)
        delete e;
}

TTemplateFile* TTemplateFiles::Items(int index) const
{
    return index >= 0 && index < Count() ? FItems[size_t(index)] : nullptr;
}

// When a slot is emptied the old entry must still be alive, because its identity, name and aliases
// are read to take it out of the indexes. The caller keeps responsibility for it.
void TTemplateFiles::SetItems(int index, TTemplateFile* entry)
{
    if (index < 0 || index >= Count())
        return;
    TTemplateFile* old = FItems[size_t(index)];
    FItems[size_t(index)] = entry;
    // Emptying a slot keeps the other indexes: only its own keys go.
    if (!entry && old)
        removeIndexed(old);
    // With unique names, dropping one key keeps the name index right. With duplicates a later
    // entry may have to take over the name, which takes the full rebuild that changed() asks for.
    if (!entry && old && FNamesValid && !FDuplicateNames) {
        if (FNameIndex.value(old->UpperFileName(), -1) == index)
            FNameIndex.remove(old->UpperFileName());
        // Another entry may carry the same alias, so the index is rebuilt instead of losing the
        // key. The counter starts at 1 and goes up, so 0 counts as stale.
        if (old->AliasCount() > 0)
            FAliasGeneration = 0;
        return;
    }
    changed();
}

// Unlike AddFile this makes no check for the same template or for a null entry.
void TTemplateFiles::Add(TTemplateFile* entry)
{
    FItems.push_back(entry);
    changed();
}

void TTemplateFiles::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    TTemplateFile* e = FItems[size_t(index)];
    // The entry leaves the list and the indexes are marked stale before it is freed, so no lookup
    // can meet a dangling pointer.
    FItems.erase(FItems.begin() + index);
    changed();
    release(e);
}

// One switch for all lists in the process, not for a single list.
void TTemplateFiles::SetIdentityIndexEnabled(bool on) { g_identityIndex = on; }
bool TTemplateFiles::IdentityIndexEnabled() { return g_identityIndex; }

bool TTemplateFiles::replacedBy(const TTemplateFile* old, const TTemplateFile* entry)
{
    const QString newBase = baseNameOf(entry->TemplateFileName());
    const QString oldBase = baseNameOf(old->TemplateFileName());
    const qsizetype n = newBase.size(), m = oldBase.size();
    // Variants of one template ("…P05" and "…P05X"): the longer name stays.
    const bool prefixed = (m < n && newBase.startsWith(oldBase)) || (n < m && oldBase.startsWith(newBase));
    // The third character from the end of the old name must be 'P'. Old "QP05" against new "QP05X"
    // has 'P' at position 1 and is replaced. Old "QP05X" against new "QP05" stays, as does an old
    // name of equal length. The length test keeps the position in range.
    const bool variant = prefixed && m >= 3 && oldBase.at(m - 3) == QLatin1Char('P');
    return variant && n > m;
}

// The index moves on only past an entry that is kept, since an erase shifts the next one into the
// current place. The walk ends at the first entry that stays, so later slots are left as they are,
// while shorter variants already met are gone even though the new entry is then refused.
TTemplateFile* TTemplateFiles::sameTemplateWalk(TTemplateFile* entry)
{
    for (size_t i = 0; i < FItems.size();) {
        TTemplateFile* old = FItems[i];
        if (!old) {
            FItems.erase(FItems.begin() + qsizetype(i));
            namesChanged();
            continue;
        }
        if (!old->Equal(entry)) {
            ++i;
            continue;
        }
        if (!replacedBy(old, entry))
            return old;
        FItems.erase(FItems.begin() + qsizetype(i));
        namesChanged();
        release(old);
    }
    return nullptr;
}

bool TTemplateFiles::identityOf(const TTemplateFile* e, TIdentity& key)
{
    if (!e || e->FAPP.isEmpty() || e->FTYP.isEmpty() || e->FQzPartNum.isEmpty())
        return false;
    key = {e->FAPP, e->FTYP, e->FQzPartNum};
    return true;
}

TTemplateFile* TTemplateFiles::sameTemplateIndexed(TTemplateFile* entry)
{
    TIdentity key;
    // Built in list order, so that each group yields its entries in the order the walk would meet
    // them.
    if (!FIdentityValid) {
        FIdentityIndex.clear();
        for (TTemplateFile* e : FItems)
            if (identityOf(e, key))
                FIdentityIndex[key].push_back(e);
        FIdentityValid = true;
    }
    TTemplateFile* stays = nullptr;
    if (identityOf(entry, key)) {
        const auto it = FIdentityIndex.constFind(key);
        // A copy of the group, because removeIndexed changes the group, or erases it from the
        // hash, while the loop runs.
        const std::vector<TTemplateFile*> same = it == FIdentityIndex.cend() ? std::vector<TTemplateFile*>() : *it;
        for (TTemplateFile* old : same) {
            const auto at = std::find(FItems.begin(), FItems.end(), old);
            if (at == FItems.end()) { // not the list's any more: never looked at
                removeIndexed(old);
                continue;
            }
            // An entry changed in place is still filed under its old identity, so the values are
            // compared again.
            if (!old->Equal(entry))
                continue;
            if (!replacedBy(old, entry)) {
                stays = old;
                break;
            }
            FItems.erase(at);
            removeIndexed(old);
            namesChanged();
            release(old);
        }
    }
    // The walk drops the empty slots it passes on its way.
    const auto end = stays ? std::find(FItems.begin(), FItems.end(), stays) : FItems.end();
    // Closes the gaps and keeps the order of the rest. From [A, null, B, null, C] with B staying
    // comes [A, B, null, C]; with none staying it becomes [A, B, C].
    if (const auto firstEmpty = std::find(FItems.begin(), end, nullptr); firstEmpty != end) {
        FItems.erase(std::remove(firstEmpty, end, nullptr), end);
        namesChanged();
    }
    // Filed before it is in the list: a null result obliges AddFile to append the entry. An entry
    // with an empty identity value is not filed and never counts as a duplicate.
    if (!stays && FIdentityValid && identityOf(entry, key))
        FIdentityIndex[key].push_back(entry); // it joins the list at its end
    return stays;
}

void TTemplateFiles::removeIndexed(TTemplateFile* e)
{
    if (!FIdentityValid)
        return;
    // Under its identity, else wherever it is (never a freed entry left behind).
    TIdentity key;
    auto it = identityOf(e, key) ? FIdentityIndex.find(key) : FIdentityIndex.end();
    // An entry whose APP, TYP or part number changed after it joined is not under its present
    // identity, so all groups are searched for the pointer.
    if (it == FIdentityIndex.end() || std::find(it->begin(), it->end(), e) == it->end())
        for (it = FIdentityIndex.begin(); it != FIdentityIndex.end(); ++it)
            if (std::find(it->begin(), it->end(), e) != it->end())
                break;
    if (it == FIdentityIndex.end())
        return;
    it->erase(std::remove(it->begin(), it->end(), e), it->end());
    if (it->empty())
        FIdentityIndex.erase(it);
}

// The entry belongs to this method until it is appended; otherwise it is deleted at the end. A
// plat::Exception while loading is logged and costs only this file, so a folder scan can go on.
void TTemplateFiles::AddFile(const QString& FileName)
{
    auto* entry = new TTemplateFile(FOwner);
    entry->SetTemplateFileName(QFileInfo(FileName).fileName());
    bool loaded = false;
    try {
        loaded = entry->LoadFresh(FileName); // a failed entry goes below
    } catch (const plat::Exception& e) {
        // A damaged record: left out, like any file that does not load.
        LogError(0, QStringLiteral("Template catalogue: %1: %2").arg(FileName, e.Message()));
    }
    bool keep = loaded && entry->Valid();
    if (!g_identityIndex)
        FIdentityValid = false; // the walk does not keep the index
    // Runs only for a loaded and valid entry, because the search itself removes shorter variants
    // from the list. A non-null result is the entry that stays, and the new one is refused.
    if (keep)
        keep = !(g_identityIndex ? sameTemplateIndexed(entry) : sameTemplateWalk(entry));
    if (keep) {
        FItems.push_back(entry);
        // Marks only the name and alias indexes stale. Calling changed() would drop the identity
        // index as well and force a rebuild for every file added.
        namesChanged();
    } else
        delete entry;
}

// Removes the first entry of the same template, not necessarily the same object. It returns at
// once, since item may be the very entry just freed.
void TTemplateFiles::RemoveFile(const TTemplateFile* item)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] && FItems[i]->Equal(item)) {
            Delete(int(i));
            return;
        }
}

// Although const, it rewrites the mutable indexes, so threads sharing a list need a lock of their
// own. The name must include the extension, as the alias keys do; case does not matter. The result
// is -1 when nothing matches.
int TTemplateFiles::IndexByName(const QString& name) const
{
    // As a walk from the first entry: a file name ends it; else the last
    // entry with a matching alias.
    const QString key = name.toUpper();
    if (!FNamesValid) {
        FNameIndex.clear();
        FDuplicateNames = false;
        for (size_t i = 0; i < FItems.size(); ++i)
            if (const TTemplateFile* e = FItems[i]) {
                // The first entry keeps a repeated name; SetItems needs to know that a repeat
                // exists.
                if (FNameIndex.contains(e->UpperFileName()))
                    FDuplicateNames = true;
                else
                    FNameIndex.insert(e->UpperFileName(), int(i));
            }
        FNamesValid = true;
    }
    if (const auto it = FNameIndex.constFind(key); it != FNameIndex.cend())
        return *it;
    // The counter is shared by all lists, so an alias change in any of them costs one rebuild
    // here. Inserting an existing key overwrites it, which makes the last entry win.
    if (FAliasGeneration != g_aliasGeneration.load()) {
        FAliasIndex.clear();
        for (size_t i = 0; i < FItems.size(); ++i)
            if (const TTemplateFile* e = FItems[i])
                for (int a = 0; a < e->AliasCount(); ++a)
                    FAliasIndex.insert(e->AliasKey(a), int(i));
        FAliasGeneration = g_aliasGeneration.load();
    }
    return FAliasIndex.value(key, -1);
}

TTemplateFile* TTemplateFiles::TemplateByName(const QString& name) const { return Items(IndexByName(name)); }

// Walks the list without an index and ignores case. Empty text finds the first entry whose TYP is
// empty.
TTemplateFile* TTemplateFiles::TemplateByTyp(const QString& fTyp) const
{
    for (TTemplateFile* e : FItems)
        if (e && e->FTYP.toUpper() == fTyp.toUpper())
            return e;
    return nullptr;
}

TTemplateFile* TTemplateFiles::TemplateByPartNo(const QString& fPart) const
{
    for (TTemplateFile* e : FItems)
        if (e && e->FQzPartNum.toUpper() == fPart.toUpper())
            return e;
    return nullptr;
}

void TTemplateFiles::Clear()
{
    // The entries move to a local vector first, so the list is already empty and its indexes stale
    // when the first one is freed.
    std::vector<TTemplateFile*> items;
    items.swap(FItems);
    changed();
    for (TTemplateFile* e : items)
        release(e);
}
