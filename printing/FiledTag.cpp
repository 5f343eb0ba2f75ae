/*
 * Keeps records of printing stock, with a use count for each roll, as scrambled settings values,
 * and takes new ones in from locked files. A record's values lie under Material plus its tag ID,
 * and a separate index names the records in the list. TFiledTagList loads that index on
 * construction, works on copies in memory and writes back in Save, which the destructor also
 * calls. ImportTag reads a file into its own record, settles the use against the stored one and
 * saves the list. The lists of the process share a cache, guarded by a mutex and matched by
 * settings version.
 */
#include "printing/FiledTag.h"

#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "printing/StockLog.h"

#include <QtEndian>

#include <cmath>
#include <mutex>

uint16_t VozeRuvFileKey()
{
    return uint16_t(ReadPrintInteger(QStringLiteral("settings\\Obfuscation"), QStringLiteral("VozeRuvKey"),
                                     DefaultVozeRuvFileKey));
}

namespace {

const QString kMaterials = QStringLiteral("Materials");
const QString kMaterialPrefix = QStringLiteral("Material");
const QString kNotLegible = QStringLiteral("File data not legible");

bool rollCountValid(int32_t rolls) { return rolls >= 1 && rolls <= TRollList::MaxRolls; }

// The fields of a ".qzr" stream; any read past the end fails the file
// rather than giving zeros.
class TQzrReader {
public:
    explicit TQzrReader(const QByteArray& bytes) : FBytes(bytes) {}
    bool Ok() const { return FOk; }

    // Once a read fails, every later one gives 0 or an empty text, so a caller can read a run of
    // fields and ask Ok once at the end.
    int32_t Int()
    {
        if (!FOk || FBytes.size() - FPos < 4) {
            FOk = false;
            return 0;
        }
        const int32_t v = qFromLittleEndian<qint32>(FBytes.constData() + FPos);
        FPos += 4;
        return v;
    }
    QString Text()
    {
        const int32_t count = Int();
        // Compares by halving the bytes left, since doubling a huge count could overflow: with 5
        // bytes left a count of 3 fails, as 5 / 2 is 2.
        if (!FOk || count < 0 || (FBytes.size() - FPos) / 2 < count) {
            FOk = false;
            return QString();
        }
        QString s(count, Qt::Uninitialized);
        for (int32_t i = 0; i < count; ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(FBytes.constData() + FPos + 2 * i));
        FPos += qsizetype(count) * 2;
        return s;
    }

private:
    const QByteArray& FBytes;
    qsizetype FPos = 0;
    bool FOk = true;
};

} // namespace

// ------------------------------------------------------------ TFiledTagData

TFiledTagData::TFiledTagData() { FSource = TMaterialSaved; }

std::shared_ptr<TMaterial> TFiledTagData::CloneMaterial() const
{
    auto copy = std::make_shared<TFiledTagData>();
    copy->Assign(*this);
    return copy;
}

void TFiledTagData::Assign(const TMaterial& source) { TMaterial::Assign(source); }

void TFiledTagData::Dump(const QString& caption, bool bPerform) { TMaterial::Dump(caption, bPerform); }

bool TFiledTagData::ReadValue(const QString& name, QString& value) const
{
    value.clear();
    return ReadRegScrambled(kMaterialPrefix + FTagID, name, value) && !value.isEmpty();
}

// Gives def for a missing value and for text that is no 32-bit number: 12 with blanks around it
// reads as 12, but 12a and 3000000000 give def.
int32_t TFiledTagData::ReadNumber(const QString& name, int32_t def) const
{
    QString text;
    if (!ReadValue(name, text))
        return def;
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

bool TFiledTagData::WriteValue(const QString& name, const QString& value) const
{
    // The scrambled write reads its value back, and an empty value reads as
    // missing: an empty text is written without that check.
    if (value.isEmpty())
        return WriteRegString(plat::HKEY_LOCAL_MACHINE, kMaterialPrefix + FTagID,
                              ScrambleString(name, StatusScrambleKey()), QString());
    return WriteRegScrambled(kMaterialPrefix + FTagID, name, value);
}

// rolls must be at least 1, which DoReadData and ReadFile check beforehand. The division drops the
// remainder: an FAbsQty of 1000 on 3 rolls makes 333 each. A roll without an entry in used starts
// at 0.
void TFiledTagData::FillRolls(int32_t rolls, const std::vector<int32_t>& used)
{
    FBox->Clear();
    CalcAbsQty(rolls);
    for (int32_t r = 0; r < rolls; ++r)
        FBox->PutRollInBox(FAbsQty / rolls, r < int32_t(used.size()) ? used[size_t(r)] : 0);
}

// Rolls count from 1, matching the names nUsed1, nUsed2 that DoReadData reads.
bool TFiledTagData::WriteUsedData(int32_t roll)
{
    const int32_t used = GetUsed(roll);
    TRoll* r = GetRoll(roll);
    StockDump(QStringLiteral("WriteUsedData (VozeRuv)"), used);
    StockDump(QStringLiteral("of"), r ? r->FAbsQty : 0);
    StockDump(QStringLiteral("roll"), roll);
    return WriteValue(QStringLiteral("nUsed%1").arg(roll), QString::number(used));
}

// Fields are overwritten as they are read, so after false the record holds a mix of stored values
// and defaults, unlike ReadFile, which leaves a refused record alone.
bool TFiledTagData::DoReadData(const QString& name)
{
    // Load passes index entries such as Material42, ImportTag the bare ID 42; both end as 42.
    FTagID = name.startsWith(kMaterialPrefix) ? name.mid(kMaterialPrefix.size()) : name;
    FSource = TMaterialSaved;
    QString text;
    // Comes before the wastage and the buy addresses, whose reading depends on FVersion.
    SetVersionText(ReadValue(QStringLiteral("nVersion"), text) ? text : QString());
    FOEMStamp = ReadNumber(QStringLiteral("nOEM"), 208);
    SetBuffer(ReadNumber(QStringLiteral("nBuffer"), 100));
    FDateStamp = ReadNumber(QStringLiteral("nDateStamp"), int32_t(plat::Date()));
    FStampedBy = ReadValue(QStringLiteral("StampedBy"), text) ? text : QString();
    FWastage = ReadNumber(QStringLiteral("Wastage"), 1);
    if (FVersion->VersionCompare(5, 6, 0, 24) < 0)
        FWastage = 1;
    FOrderCode = ReadValue(QStringLiteral("OrderCode"), text) ? text : QString();
    FSoftware = ReadValue(QStringLiteral("Software"), text) ? text : QString();
    FDescription = ReadValue(QStringLiteral("Description"), text) ? text : QString();
    FQuantity = ReadNumber(QStringLiteral("nQty"), 0);
    FPageHeight = ReadNumber(QStringLiteral("PageHeight"), 0);
    FnVertical = ReadNumber(QStringLiteral("nVertical"), 1);
    FnHorizontal = ReadNumber(QStringLiteral("nHorizontal"), 1);
    FLong = ReadNumber(QStringLiteral("nLong"), 0);
    FBatchCode = ReadValue(QStringLiteral("BatchCode"), text) ? text : QString();
    FURLYouTube = ReadValue(QStringLiteral("YouTubeURL"), text) ? text : QString();
    if (FVersion->VersionCompare(5, 6, 0, 28) >= 0) {
        FURLBuyUK = ReadValue(QStringLiteral("BuyUKURL"), text) ? text : QString();
        FURLBuyUS = ReadValue(QStringLiteral("BuyUSURL"), text) ? text : QString();
    } else {
        FURLBuyUK.clear();
        FURLBuyUS.clear();
    }
    const int32_t rolls = ReadNumber(QStringLiteral("nRolls"), 1);
    // The quantities are divided by the roll count, and a box holds 15.
    if (!rollCountValid(rolls)) {
        FBox->Clear();
        return false;
    }
    std::vector<int32_t> used;
    for (int32_t r = 1; r <= rolls; ++r)
        used.push_back(ReadNumber(QStringLiteral("nUsed%1").arg(r), 0));
    FillRolls(rolls, used);
    // A stored record is known by its order code: where nothing is stored, the other fields have
    // just taken their defaults.
    return !FOrderCode.isEmpty();
}

// Serves both as what DoWriteData writes and as what Save compares to find changed records, so a
// new field needs an entry here and a matching read in DoReadData.
std::vector<std::pair<QString, QString>> TFiledTagData::StoredValues() const
{
    std::vector<std::pair<QString, QString>> v{
        {QStringLiteral("nVersion"), VersionText()},
        {QStringLiteral("nOEM"), QString::number(FOEMStamp)},
        {QStringLiteral("nBuffer"), QString::number(FBuffer)},
        {QStringLiteral("nDateStamp"), QString::number(int64_t(std::floor(FDateStamp)))},
        {QStringLiteral("StampedBy"), FStampedBy},
        {QStringLiteral("OrderCode"), FOrderCode},
        {QStringLiteral("Software"), FSoftware},
        {QStringLiteral("Description"), FDescription},
        {QStringLiteral("BatchCode"), FBatchCode},
        {QStringLiteral("Wastage"), QString::number(FWastage)},
        {QStringLiteral("nQty"), QString::number(FQuantity)},
        {QStringLiteral("PageHeight"), QString::number(PageHeight())},
        {QStringLiteral("nVertical"), QString::number(FnVertical)},
        {QStringLiteral("nHorizontal"), QString::number(FnHorizontal)},
        {QStringLiteral("nLong"), QString::number(FLong)},
        {QStringLiteral("YouTubeURL"), FURLYouTube},
        {QStringLiteral("BuyUKURL"), FURLBuyUK},
        {QStringLiteral("BuyUSURL"), FURLBuyUS},
        {QStringLiteral("nRolls"), QString::number(FBox->Count())},
    };
    for (int32_t r = 1; r <= FBox->Count(); ++r)
        v.emplace_back(QStringLiteral("nUsed%1").arg(r), QString::number(FBox->Items(r - 1)->FUsed));
    return v;
}

bool TFiledTagData::DoWriteData()
{
    bool ok = true;
    // WriteValue stands before && so that a failure does not stop the remaining values from being
    // written.
    for (const auto& [name, value] : StoredValues())
        ok = WriteValue(name, value) && ok;
    return ok;
}

// Returns an empty string on success, else the text to show. The fields are told apart by position
// alone, so the order of the reads below is the file format.
QString TFiledTagData::ReadFile(const QString& fileName)
{
    TLockedStream stream;
    try {
        if (!stream.LoadFromFile(fileName, VozeRuvFileKey()))
            return kNotLegible;
    } catch (const plat::Exception&) {
        return kNotLegible;
    }
    TQzrReader in(stream.Content());
    const int32_t type = in.Int();
    if (type != VozeRuvFileType && type != VozeRuvFileTypeOlder)
        return kNotLegible;
    // Read into a fresh record: a refused file leaves this one as it was.
    TFiledTagData r;
    r.FTagID = in.Text();
    r.FDateStamp = in.Int();
    r.SetVersionText(in.Text());
    r.FOEMStamp = in.Int();
    r.SetBuffer(in.Int());
    r.FStampedBy = in.Text();
    r.FWastage = r.FVersion->VersionCompare(5, 6, 0, 24) >= 0 ? in.Int() : 1;
    r.FOrderCode = in.Text();
    r.FSoftware = in.Text();
    r.FDescription = in.Text();
    r.FQuantity = in.Int();
    r.FPageHeight = in.Int();
    r.FnVertical = in.Int();
    r.FnHorizontal = in.Int();
    r.FLong = in.Int();
    r.FBatchCode = in.Text();
    r.FURLYouTube = in.Text();
    if (type == VozeRuvFileType) {
        r.FURLBuyUK = in.Text();
        r.FURLBuyUS = in.Text();
    }
    const int32_t rolls = in.Int();
    if (!in.Ok() || !rollCountValid(rolls))
        return kNotLegible;
    std::vector<int32_t> used;
    for (int32_t i = 0; i < rolls; ++i)
        used.push_back(in.Int());
    if (!in.Ok() || r.FTagID.isEmpty())
        return kNotLegible;
    r.FillRolls(rolls, used);
    Assign(r);
    FSource = TMaterialSaved;
    return QString();
}

bool TFiledTagData::ImportTag(const QString& fileName)
{
    const QString refusal = ReadFile(fileName);
    if (!refusal.isEmpty()) {
        PrintServices().ShowInfo(refusal, QStringLiteral("VozeRuv rejected"), QStringLiteral("VozeRuv import"));
        return false;
    }
    // Dozens of values read and written: one save of the settings file.
    TMachineSettingsBatch batch;
    // Created after the batch and so destroyed before it: should the destructor still have
    // something to save, the batch is there.
    TFiledTagList list;
    TFiledTagData* saved = list.getTag(list.Find(FTagID));
    // A record dropped as used up still has its values: its use stands.
    TFiledTagData dropped;
    if (!saved && dropped.DoReadData(FTagID))
        saved = &dropped;
    if (saved) {
        // The higher total wins as a set. With 30 used in the settings and 50 in the file, the
        // file's counts are copied over; with 50 and 30 the stored ones stay. Boxes of 3 and 5
        // rolls share only the first 3.
        if (saved->TotalUsed() < TotalUsed()) {
            for (int32_t r = 1; r <= saved->Box().Count() && r <= FBox->Count(); ++r)
                saved->GetRoll(r)->FUsed = GetRoll(r)->FUsed;
            // AddTag sees an equal record and would not save the new counts.
            list.SetModified(true);
        }
        LiveAssign(*saved);
    }
    list.AddTag(*this);
    // Called outright, because the destructor would save only after Commit.
    list.Save();
    if (!batch.Commit()) {
        PrintServices().ShowInfo(QStringLiteral("The VozeRuv could not be saved"), QStringLiteral("VozeRuv rejected"),
                                 QStringLiteral("VozeRuv import"));
        return false;
    }
    return true;
}

// ------------------------------------------------------------ TFiledTagList

TFiledTagList::TFiledTagList() { Load(); }

TFiledTagList::~TFiledTagList() { Save(); }

// Two leading letters are skipped, so MC12 gives 12. Whatever leaves no positive number there
// gives 0, an empty list.
int32_t TFiledTagList::MaterialsCount()
{
    QString value;
    ReadStatusValue(kMaterials, value);
    bool ok = false;
    const int32_t n = value.mid(2).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

namespace {

// The list as last read or saved in this process, with the settings'
// version it matches: an import reads the whole list, and reading every
// record's values back made each import slower than the one before. Any
// change of the settings (another program's save, a value written here, a
// changed key) makes another version, and the list is read again.
struct TFiledTagListCache {
    TMachineSettingsVersion Version;
    std::vector<std::unique_ptr<TFiledTagData>> Items;
    std::map<QString, std::vector<std::pair<QString, QString>>> Stored;
    std::vector<QString> Index;
};

std::mutex& listCacheMutex()
{
    static std::mutex m;
    return m;
}

// The mutex must be held for as long as the returned reference is used.
TFiledTagListCache& listCache()
{
    static TFiledTagListCache c;
    return c;
}

// Deep copies, so that a list can change its records without touching the cache or another list.
std::vector<std::unique_ptr<TFiledTagData>> copyRecords(const std::vector<std::unique_ptr<TFiledTagData>>& from)
{
    std::vector<std::unique_ptr<TFiledTagData>> to;
    to.reserve(from.size());
    for (const auto& r : from) {
        auto copy = std::make_unique<TFiledTagData>();
        copy->Assign(*r);
        to.push_back(std::move(copy));
    }
    return to;
}

} // namespace

void TFiledTagList::Load()
{
    FItems.clear();
    FStored.clear();
    FIndex.clear();
    FModified = false;
    // Taken before reading: a change while reading makes the next version.
    const TMachineSettingsVersion version = MachineSettingsVersion();
    {
        // The block ends before Remember locks the same mutex; std::mutex is not recursive, so
        // holding it on would deadlock.
        std::lock_guard<std::mutex> guard(listCacheMutex());
        const TFiledTagListCache& c = listCache();
        if (version == c.Version) {
            FItems = copyRecords(c.Items);
            FStored = c.Stored;
            FIndex = c.Index;
            FVersion = version;
            return;
        }
    }
    const int32_t count = MaterialsCount();
    FIndex.resize(size_t(count));
    // Counting down while inserting at the front keeps the index order: entries read as 3, 2, 1
    // end up as 1, 2, 3.
    for (int32_t i = count; i >= 1; --i) {
        QString name;
        ReadRegScrambled(kMaterials, kMaterials + QString::number(i), name);
        // Kept even when the entry is empty or its record is refused, so that Save compares
        // positions with what was read there.
        FIndex[size_t(i - 1)] = name;
        if (name.isEmpty())
            continue;
        auto record = std::make_unique<TFiledTagData>();
        if (record->DoReadData(name)) {
            FStored[record->TagID()] = record->StoredValues();
            FItems.insert(FItems.begin(), std::move(record));
        }
    }
    Remember(version);
}

void TFiledTagList::Remember(const TMachineSettingsVersion& version)
{
    FVersion = version;
    std::lock_guard<std::mutex> guard(listCacheMutex());
    TFiledTagListCache& c = listCache();
    c.Version = version;
    c.Items = copyRecords(FItems);
    c.Stored = FStored;
    c.Index = FIndex;
}

void TFiledTagList::Save()
{
    if (!FModified)
        return;
    TMachineSettingsBatch batch;
    // The index as read holds only while nothing changed the settings since.
    const bool indexKnown = MachineSettingsVersion() == FVersion;
    bool ok = true;
    // i moves on only when nothing was erased, since the next record slides into the gap. A
    // used-up record leaves the index, but its values stay in the settings, where ImportTag can
    // still find its use.
    for (size_t i = 0; i < FItems.size();) {
        if (FItems[i]->TotalUsed() >= FItems[i]->AbsQty())
            FItems.erase(FItems.begin() + qsizetype(i));
        else
            ++i;
    }
    // A record as it was read needs no writing: its values are there.
    for (const auto& record : FItems) {
        auto values = record->StoredValues();
        const auto stored = FStored.find(record->TagID());
        if (stored != FStored.end() && stored->second == values)
            continue;
        ok = record->DoWriteData() && ok;
        FStored[record->TagID()] = std::move(values);
    }
    // Only now the index, entry by entry over the old one: at every moment
    // the stored count names entries that name records still there. An
    // entry that names its record already stays as it is.
    const int32_t oldCount = MaterialsCount();
    std::vector<QString> index;
    index.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
        index.push_back(kMaterialPrefix + FItems[i]->TagID());
        // With records A, B, C and B used up, entry 1 stays, entry 2 is rewritten to name C, the
        // count becomes 2 and entry 3 is deleted. If the settings have changed since loading, all
        // entries are written.
        if (!indexKnown || i >= FIndex.size() || FIndex[i] != index.back() || int32_t(i) >= oldCount)
            ok = WriteRegScrambled(kMaterials, kMaterials + QString::number(i + 1), index.back()) && ok;
    }
    // A longer list has its new entries before the count takes them in, and a shorter one loses
    // its old entries after the count has let them go.
    ok = WriteStatusValue(kMaterials, QStringLiteral("MC%1").arg(FItems.size())) && ok;
    for (int32_t i = int32_t(FItems.size()) + 1; i <= oldCount; ++i)
        DeleteRegValue(plat::HKEY_LOCAL_MACHINE, kMaterials, ScrambleString(kMaterials + QString::number(i), StatusScrambleKey()));
    FIndex = std::move(index);
    FModified = false;
    // The settings now hold this list: the next reader takes it as it is.
    // After a failed write they may not: it is read again.
    if (ok)
        Remember(MachineSettingsVersion());
    else
        Remember(TMachineSettingsVersion());
}

// Positions count from 1, so 0 can mean not found.
int32_t TFiledTagList::Find(const QString& identity) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->TagID() == identity)
            return int32_t(i + 1);
    return 0;
}

// The list owns the record; the pointer ends with RemoveTag or with a Save that drops it.
TFiledTagData* TFiledTagList::getTag(int32_t position) const
{
    return position >= 1 && position <= Count() ? FItems[size_t(position - 1)].get() : nullptr;
}

// Works in memory only. A record with a known ID is overwritten in its place, and an equal one
// leaves FModified as it was, so Save may have nothing to do.
void TFiledTagList::AddTag(const TFiledTagData& record)
{
    if (TFiledTagData* saved = getTag(Find(record.TagID()))) {
        if (saved->Equals(record))
            return;
        saved->Assign(record);
    } else {
        auto copy = std::make_unique<TFiledTagData>();
        copy->Assign(record);
        FItems.push_back(std::move(copy));
    }
    FModified = true;
}

// Takes the record out of the index at the next Save; its stored values are not deleted. The list
// counts as modified even when the ID was unknown.
void TFiledTagList::RemoveTag(const QString& identity)
{
    if (const int32_t at = Find(identity))
        FItems.erase(FItems.begin() + (at - 1));
    FModified = true;
}
