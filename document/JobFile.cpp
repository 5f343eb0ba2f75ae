// The job set's files: the job (and Vuvizerod job) file, the counter file and
// the job's template file. Each is a locked container whose content is a
// sequence of node records.
#include "document/JobFile.h"

#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/ChildNodes.h"
#include "document/DocumentHooks.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "document/JobLoadHost.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "platform/vcl/ClassRegistry.h"
#include "printing/options/ThermalOptions.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ComponentStream.h"

#include <QFileInfo>

#include <memory>

PLAT_DEFINE_CLASS(TJobKey)

void TJobKey::declareProperties(plat::PropertyTable<TJobKey>& p)
{
    p.string("Key", &TJobKey::FKey);
    p.string("Version", &TJobKey::FVersion);
}

// The lookup comes first, so a second call leaves the existing registration alone.
void registerJobFileClasses()
{
    if (!plat::FindClass(QStringLiteral("TJobKey")))
        plat::RegisterClass<TJobKey>();
}

TVersionNumber WritingVersion(const QString& vhs)
{
    TVersionNumber v(0, 0, 0, 0);
    v.SetVersionHex((vhs + QStringLiteral("0001000100000000")).left(16));
    return v;
}

QString RunningVersionHex() { return TVersionNumber().GetVersionHex(); }

// The version given back for a file of the running version is higher than the bounds used by the
// gates. In readJob the "newer than" tests then pass, and in runUpgrades the "older than" tests
// fail, so no upgrade runs.
TVersionNumber RecordsVersion(const QString& vhs)
{
    // The version gates and upgrades describe files of earlier releases. A
    // file this program wrote carries every record and needs no upgrade,
    // whatever number the program itself has.
    if (vhs.left(16).compare(RunningVersionHex(), Qt::CaseInsensitive) == 0)
        return TVersionNumber(0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF);
    return WritingVersion(vhs);
}

QByteArray StripMaterialStrings(const QByteArray& content)
{
    // The first byte is the length of the name, 16, so the search matches a stored property name
    // and not the same words inside a longer text. The entry measures 17 bytes with it.
    static const QByteArray entry = QByteArrayLiteral("\x10Material.Strings");
    // Only the start of the content is searched, so the same bytes further on, in a label's text
    // for example, stay as they are. The value after the name may reach past this bound.
    const qsizetype examined = std::min<qsizetype>(content.size(), 1023);
    const qsizetype p = QByteArrayView(content.constData(), examined).indexOf(entry);
    if (p < 0)
        return content;
    // Length byte, name, list type, string type, the string's length byte and
    // text, end of list.
    if (p + 19 >= content.size())
        return content;
    // The 21 is the 17 bytes of the name, two type bytes, the string's length byte and the end of
    // the list. With a text of 5 bytes the entry is 26 long: text at p + 20 to p + 24, end mark at
    // p + 25. An entry that would run past the content is left in place.
    const qsizetype length = 21 + uint8_t(content[p + 19]);
    if (p + length > content.size())
        return content;
    return content.left(p) + content.mid(p + length);
}

// Looks at a record without moving the caller's position, so readJob can decide whether an
// optional record is there before it reads it. For "TPF0", a byte 7 and "TJobKey", the length is
// found at pos + 4 and the name at pos + 5.
QString RecordClassName(const QByteArray& content, qsizetype pos)
{
    // Six bytes are the least that can hold the signature, a length byte and one letter. A pos at
    // or past the end also fails here, before a byte is touched.
    if (pos < 0 || content.size() - pos < 6 || content.mid(pos, 4) != "TPF0")
        return QString();
    qsizetype at = pos + 4;
    // A first byte with its high half all ones is a flags prefix and not a name length, so it must
    // not be used as a count below.
    if ((uint8_t(content[at]) & 0xF0) == 0xF0)
        return QString(); // document files are written without flags
    const int n = uint8_t(content[at]);
    if (content.size() - at - 1 < n)
        return QString();
    return QString::fromUtf8(content.constData() + at + 1, n);
}

namespace {

const QString kLoadErrorHead = QStringLiteral("function TJobSet.LoadFromFile raised EFilerError [classname=");

QString errorClassName(const plat::Exception& e)
{
    // A filer error is tested for first because it carries its own class name, which the log
    // should show instead of a general one.
    if (auto* f = dynamic_cast<const plat::EFilerError*>(&e))
        return f->ClassName();
    if (dynamic_cast<const plat::EStreamError*>(&e))
        return QStringLiteral("EStreamError");
    return QStringLiteral("Exception");
}

void logLoadError(const QString& className, const QString& message)
{
    LogError(3, kLoadErrorHead + className + QStringLiteral("] with message : \"") + message + QLatin1Char('"'));
}

// A read error of one record: the record's own reader says what is wrong.
struct RecordError {
    QString message;
};

// Reads the record at pos into root; pos moves past it.
void readRecord(const QByteArray& content, qsizetype& pos, plat::Component& root)
{
    // The records lie back to back with no table of their lengths, so the next one can be found
    // only from where this reader stopped. If the read raises, pos keeps its old value.
    plat::Reader r(content, pos);
    r.readRootComponent(root);
    pos = r.position();
}

QString fileNameOnly(const QString& path) { return QFileInfo(path).fileName(); }

QString baseNameOnly(const QString& path) { return QFileInfo(path).completeBaseName(); }

// Re-attaches the wheels' GS1 data to the collection that now holds it.
void attachGS1(TCounterSet& counters, const TGS1JobCollection* collection)
{
    // The loop has no count: it ends at the first index for which getCounter gives null. Each
    // wheel is attached under the user name of the counter it belongs to.
    for (int i = 0; TCounter* c = counters.getCounter(i); ++i)
        for (TWheel* w : c->Wheels())
            w->AttachGS1From(collection, c->UserName());
}

void moveGS1(TGS1JobCollection& from, TGS1JobCollection& to)
{
    // The target is emptied first, then entries are taken from the front until none is left, which
    // keeps their order. The source ends up empty, and the counter name that goes with the entries
    // is carried over last.
    to.Clear();
    while (from.Count() > 0)
        to.Add(from.Delete(0));
    to.SetCounterUserName(from.CounterUserName());
}

// Copies a counter wheel by wheel, under the source's names.
void copyCounter(const TCounter& src, TCounter& dst)
{
    // The wheels are added to those dst already has, so callers pass a counter they have just
    // made. Positions are worked out once, after the last wheel is in.
    for (const TWheel* w : src.Wheels()) {
        TWheel* copy = dst.MakeNewWheel(w->UserName());
        copy->Copy(*w);
    }
    dst.UpdateWheelPositions();
}

} // namespace

// ---------------------------------------------------------------- writing

bool TJobSet::JobToStream(QIODevice& outStream, bool /*bIsVuvizerod: the records are the same*/)
{
    // The order of these records is the file format: readJob reads them back in the same sequence,
    // and nothing in the file says where each one lies. Moving or adding a record here needs the
    // matching step there, behind a version gate for older files.
    try {
        // The version must be set before the first record is written, since readJob takes it from
        // there to decide which later records to expect.
        JobInfo->FVHS = RunningVersionHex();
        JobInfo->FJobPro.clear();
        plat::WriteComponent(outStream, *JobInfo);
        // The key record follows only when the lock flag has been written as true. The reader uses
        // that flag, then the class name of the next record, to find it.
        if (JobInfo->FLock) {
            TJobKey key;
            key.FKey = JobInfo->FKey;
            key.FVersion = JobInfo->FVHS;
            plat::WriteComponent(outStream, key);
        }
        plat::WriteComponent(outStream, *TemplateSet);
        // With true this gives a collection in every case, so it can be dereferenced even for a
        // job that loaded no GS1 data of its own.
        plat::WriteComponent(outStream, *gs1Collection(true));
        plat::WriteComponent(outStream, *CounterSet);
        plat::WriteComponent(outStream, *Labelset);
        plat::WriteComponent(outStream, *GraphicPool);
        Dumper().Dump(QString(), QStringLiteral("GraphhicPool saved to Job"));
    } catch (const plat::Exception& e) {
        LogAndShowError(14, QStringLiteral("Stream error occured with message\r\n") + e.Message(), true);
        return false;
    }
    // Leaves the stream at its start, ready for the caller to read what was written.
    outStream.seek(0);
    SetAltered(false);
    return true;
}

bool TJobSet::SaveTofile(const QString& AFileName)
{
    // The ending is compared with its case, as in LoadFromFile: "a.sje" counts and "a.SJE" does
    // not.
    const bool bIsVuvizerod = AFileName.endsWith(QStringLiteral(".sje"), Qt::CaseSensitive);
    TLockedStream stream;
    if (!JobToStream(stream, bIsVuvizerod))
        return false;
    try {
        stream.SaveToFile(AFileName, DataFileKey());
    } catch (const plat::Exception& e) {
        LogAndShowError(14, QStringLiteral("Stream error occured with message\r\n") + e.Message(), true);
        return false;
    }
    SetAltered(false);
    // The file of record changes only after the container has been written, so a failed save keeps
    // the earlier name.
    FFileOfRecord = AFileName;
    return true;
}

// ---------------------------------------------------------------- reading

TGS1JobCollection* TJobSet::gs1Collection(bool forWriting)
{
    // The current job uses the shared collection, and a job loaded on the side keeps its data in
    // FLoadedGS1. A side job with nothing loaded falls back to the shared collection for writing
    // but gets null for reading, so callers that pass false must allow for null.
    if (CurrentJob() == this || (forWriting && !FLoadedGS1))
        return &GS1JobCollection();
    return FLoadedGS1.get();
}

// Exchanges the five parts of two jobs: owners, parents and the members that point to them.
// Afterwards the other job holds this one's former parts and frees them with itself, so pointers
// into the old parts must not be kept across a load.
void TJobSet::swapParts(TJobSet& other)
{
    // Both lists are taken before anything moves, because the members they are filled from are
    // exchanged further down.
    plat::Component* mine[] = {JobInfo, TemplateSet, CounterSet, Labelset, GraphicPool};
    plat::Component* theirs[] = {other.JobInfo, other.TemplateSet, other.CounterSet, other.Labelset,
                                 other.GraphicPool};
    // Parts are detached from their parent before they get a new owner. Only when both sets have
    // changed owner are parents given again, so neither job has the two sets as children at the
    // same time.
    for (plat::Component* c : mine) {
        static_cast<plat::Control*>(c)->setParent(nullptr);
        other.insertComponent(c);
    }
    for (plat::Component* c : theirs) {
        static_cast<plat::Control*>(c)->setParent(nullptr);
        insertComponent(c);
    }
    for (plat::Component* c : theirs)
        static_cast<plat::Control*>(c)->setParent(this);
    for (plat::Component* c : mine)
        static_cast<plat::Control*>(c)->setParent(&other);
    // The members follow the components. From here on, names without a prefix mean the parts just
    // read, and other's members mean the old ones.
    std::swap(JobInfo, other.JobInfo);
    std::swap(TemplateSet, other.TemplateSet);
    std::swap(CounterSet, other.CounterSet);
    std::swap(Labelset, other.Labelset);
    std::swap(GraphicPool, other.GraphicPool);
    // No selection may keep pointing into the parts about to be freed.
    for (TUserTemplateListSet* o : other.TemplateSet->Options())
        for (int k = 0; TUserTemplateList* l = o->getUTL(k); ++k)
            for (TBrick* b : l->FBrickList)
                b->Selectedby = nullptr;
}

bool TJobSet::readJob(const QByteArray& inStream, QString& error, QString& vhs,
                      const std::function<void(TJobSet&)>& prepare)
{
    // Reads the records in the order JobToStream writes them. A read error returns false with its
    // text in error; other exceptions pass to the caller. In both cases the parts of this job have
    // not been touched.
    const QByteArray content = StripMaterialStrings(inStream);
    // Everything is read into a job of its own: this one changes only when the
    // whole file has been read.
    TJobSet fresh(nullptr);
    auto gs1 = std::make_unique<TGS1JobCollection>();
    qsizetype pos = 0;
    try {
        readRecord(content, pos, *fresh.JobInfo);
        // Taken as soon as the first record is in, so that a failure in a later record can still
        // be reported with the version that wrote the file.
        vhs = fresh.JobInfo->FVHS;
        // Installations that never wrote the key record still mark jobs
        // locked: the record is read only when it is there.
        if (fresh.JobInfo->FLock && RecordClassName(content, pos).compare(QStringLiteral("TJobKey")) == 0) {
            // The record is read to bring pos past it, and its values go away with this local.
            // Without this step the template set would be read from the wrong place.
            TJobKey key;
            readRecord(content, pos, key);
        }
        readRecord(content, pos, *fresh.TemplateSet);
        const TVersionNumber v = RecordsVersion(fresh.JobInfo->FVHS);
        if (v.VersionCompare(5, 0, 10, 13) > 0) {
            TTemplateSet& t = *fresh.TemplateSet;
            t.FTemplatemuLeftShift = t.FTemplatemuTopShift = t.FTemplatemuWidthShift = t.FTemplatemuHeightShift = 0;
        }
        if (v.VersionCompare(5, 2, 4, 21) > 0 || v.VersionCompare(5, 0, 0, 66) == 0)
            readRecord(content, pos, *gs1);
        readRecord(content, pos, *fresh.CounterSet);
        readRecord(content, pos, *fresh.Labelset);
        if (v.VersionCompare(5, 0, 10, 13) > 0) {
            // The pictures come last, so an error in them costs no other record. The job is still
            // loaded, only without its pictures.
            try {
                readRecord(content, pos, *fresh.GraphicPool);
                Dumper().Dump(QString(), QStringLiteral("GraphhicPool Loaded from Job"));
            } catch (const plat::EReadError& e) {
                LogError(3, QStringLiteral("Error loading graphics for job: ") + e.Message());
                JobLoadHost().GraphicsNotLoaded(
                    {QStringLiteral("Error loading graphics for job"), QStringLiteral("Load Job"), QString()});
                // The failed read may have filled the pool in part, so it is replaced by an empty
                // one. The member must point to a live pool, because swapParts handles it like the
                // other parts.
                delete fresh.GraphicPool;
                fresh.GraphicPool = MakeChildNode<TGraphicPool>(&fresh);
            }
        }
    } catch (const plat::EReadError& e) {
        error = e.Message();
        // If the first record itself failed, vhs has not been set yet. It then takes whatever was
        // read of it, and WritingVersion fills up a text that is empty or short.
        vhs = fresh.JobInfo->FVHS;
        return false;
    }
    // What else may fail happens before this job changes.
    if (prepare)
        prepare(fresh);
    // From here the load counts as done, and no path below returns false. An exception raised by
    // prepare leaves before this point.
    swapParts(fresh);
    FLoadedGS1.reset();
    // Only the current job may replace the shared GS1 data. A job read on the side keeps its own
    // collection, so the open job's data stays as it was.
    if (CurrentJob() == this)
        moveGS1(*gs1, GS1JobCollection());
    else
        FLoadedGS1 = std::move(gs1);
    // This has to follow the move above: the wheels must be tied to the collection where the
    // entries ended up, not to the local one that was read into.
    attachGS1(*CounterSet, gs1Collection(false));
    DocumentHooks().SetLabelOrder(!JobInfo->FListDown);
    return true;
}

bool TJobSet::JobFromStream(const QByteArray& inStream)
{
    // With no prepare step, the records are taken as they stand: no upgrade runs and the lock flag
    // stays as stored. The error text is dropped, and the caller learns only whether the read
    // worked.
    QString error, vhs;
    return readJob(inStream, error, vhs, nullptr);
}

namespace {

// The damaged file's message names the file and what was wrong with it.
QString notReadable(const QString& file, const QString& reason)
{
    QString text = QStringLiteral("Problems were found reading job file \"") + fileNameOnly(file) +
                   QLatin1Char('"');
    // A blank reason leaves just the sentence with the file's name, without a colon and an empty
    // line after it.
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral(":\r\n") + reason.trimmed();
    return text;
}

} // namespace

bool TJobSet::LoadFromFile(const QString& AFullFileName, bool ShowDialogs)
{
    // A path that is no file gives false without a log entry or a message.
    if (!QFileInfo(AFullFileName).isFile())
        return false;
    try {
        TLockedStream stream;
        stream.LoadFromFile(AFullFileName, DataFileKey());
        const qsizetype dot = AFullFileName.lastIndexOf(QLatin1Char('.'));
        const bool isVuvizerod =
            dot >= 0 && AFullFileName.mid(dot) == QLatin1String(".sje") && CurrentJob() == this;
        QString error, vhs;
        // The job read is locked and upgraded before it replaces this one's
        // parts: an upgrade that fails leaves this job as it was too.
        bool upgraded = false;
        // Runs on the job just read. The stored lock flag has already served to find the key
        // record, so it can now be replaced by what the file's ending says. The upgrade result
        // goes out through the reference, because readJob returns only success or failure.
        auto prepare = [isVuvizerod, &upgraded](TJobSet& read) {
            read.JobInfo->FLock = isVuvizerod;
            upgraded = read.runUpgrades(RecordsVersion(read.JobInfo->FVHS));
        };
        if (!readJob(stream.Content(), error, vhs, prepare)) {
            const TVersionNumber v = WritingVersion(vhs);
            const TVersionNumber running;
            logLoadError(QStringLiteral("EReadError"), error);
            // A read error in a file from a later version most likely means records this program
            // does not know, so the user is told about versions and not about damage.
            if (v.VersionCompare(running) > 0)
                JobLoadHost().JobFromNewerVersion(
                    {plat::Format(QStringLiteral("Job %s is from v%d.%d.%d.%d and cannot be loaded in v%s"),
                                  fileNameOnly(AFullFileName), v.FMaj, v.FMin, v.FRel, v.FBld, running.GetVersion()) +
                         QStringLiteral("\r\n\r\nPlease contact Orlenby to obtain your free upgrade."),
                     QStringLiteral("Incompatible File"), QString()});
            else
                // A file of this version or older that does not read is damaged;
                // an upgrade would not help.
                JobLoadHost().JobNotReadable({notReadable(AFullFileName, error), QStringLiteral("Unable to load job"),
                                              QStringLiteral("Loading Job")});
            return false;
        }
        // The mode belongs to the open job: a job loaded on the side (an
        // export) leaves it alone.
        if (CurrentJob() == this)
            SetFeatures(TFeatureSet{swVuvizerod}, isVuvizerod ? fmAdd : fmRemove);
        DocumentHooks().TakeJobColourType();
        // The parts read are unaltered unless an upgrade changed them.
        FAltered = upgraded;
        // The tests run from left to right, so the setting is read only for the open job and only
        // when it is thermal. The search starts only if no thermal printer port is known; without
        // a stored setting it is allowed.
        if (CurrentJob() == this && GetThermal() &&
            ReadRegBool(QStringLiteral("settings\\Options"), QStringLiteral("PrinterAutoLocate"), true) &&
            !DocumentHooks().HasThermalPrinterPort())
            DocumentHooks().FireUpLocateThread();
        DocumentHooks().EnableRefreshTimer(true);
        FFileOfRecord = AFullFileName;
        return true;
    } catch (const plat::Exception& e) {
        // Errors of the container and of the upgrades end here, since readJob catches only read
        // errors of the records. The log entry is always made, the message only with ShowDialogs.
        logLoadError(errorClassName(e), e.Message());
        if (ShowDialogs)
            JobLoadHost().JobNotReadable({notReadable(AFullFileName, e.Message()), QStringLiteral("Unable to load job"),
                                          QStringLiteral("Loading Job")});
        return false;
    }
}

// ---------------------------------------------------------------- upgrades

bool TJobSet::runUpgrades(const TVersionNumber& v)
{
    TTemplateSet& t = *TemplateSet;
    TDocumentHooks& hooks = DocumentHooks();
    bool changed = false;
    // Only the value 5000 is reset; another limit is kept as the job's own setting.
    if (v.VersionCompare(5, 0, 10, 77) < 0 && t.FMaxFTH == 5000) {
        t.FMaxFTH = 0;
        t.FMaxFTV = 0;
        changed = true;
    }
    bool r = false;
    if (v.VersionCompare(5, 0, 10, 18) < 0) {
        changed = true;
        hooks.EnableRefreshTimer(false);
        hooks.ReloadTemplateCatalogue();
        // The catalogue is asked by file name without folder, plus the template type. On success t
        // is filled from it, and the later steps leave its values alone.
        r = hooks.AssignCatalogueTemplate(fileNameOnly(JobInfo->FJobInfo_Template_FullFileName), t.FTYP, t);
        if (!r) {
            t.FImgMuWidth = 0;
            t.FImgMuHeight = 0;
            t.FGFTLayout = gftPaged;
            const int32_t h = t.GetPaperMuHeight();
            // A paper height of 15000 gives 15000 / 100 - 10 = 140. From 21100 upwards the
            // position is 70.
            t.SetCutPos(h < 21100 ? h / 100 - 10 : 70);
        }
    }
    // This bound lies below the one of the catalogue step, so r has been decided whenever this
    // test can pass.
    if (v.VersionCompare(5, 0, 10, 11) < 0 && !r) {
        changed = true;
        t.FMaxFTV = 0;
        t.FMaxFTH = 0;
        t.SetTopImgName(QStringLiteral("Rectangle.jpg"));
        t.SetBotImgName(QStringLiteral("Rectangle.jpg"));
    }
    if (v.VersionCompare(5, 0, 4, 6) < 0 && v.VersionCompare(5, 0, 4, 0) != 0) {
        changed = true;
        if (!r && !hooks.AssignCatalogueTemplate(QString(), t.FTYP, t)) {
            const QString part = t.FQzPartNum;
            // The last character of the part number gives the medium, so a number ending in "t"
            // yields "T". The empty case is handled apart and clears the medium.
            t.FMedia = part.isEmpty() ? QString() : part.right(1).toUpper();
            if (GetThermal()) {
                t.FSpeed = 3;
                t.SetDarkness(23);
                // Offsets and sensitivity come from the material table; without
                // one they stay as they are.
            } else {
                t.SetOffsetX(0);
                t.SetOffsetY(0);
            }
            // Continuous stock gets no sensor and is rotated; other stock gets the reflective
            // sensor and is not rotated.
            t.SetSensor(ContinuousStock() ? tseNone : tseReflect);
            t.SetCutterOn(false);
            t.SetFeed(true);
            t.SetDelay(5000);
            t.SetRotated(ContinuousStock());
        }
        // A zoom of 0 counts as not stored, and the view then keeps the zoom it has.
        if (t.FMainZoom != 0)
            hooks.SetMainZoom(t.FMainZoom);
        if (t.FLayoutZoom != 0)
            hooks.SetLayoutZoom(t.FLayoutZoom);
    }
    if (v.VersionCompare(4, 4, 0, 0) > 0 && v.VersionCompare(4, 5, 0, 103) < 0 && Labelset->LabelListSet &&
        Labelset->LabelListSet->Count() > 1) {
        ConvertMultiListBuilds();
        changed = true;
    }
    return changed;
}

void TJobSet::ConvertMultiListBuilds()
{
    JobLoadHost().MultiListBuildsConverted({QStringLiteral("This Job uses the older version of multi-list builds.\r\n"
                                                           "It will be converted to the latest format."),
                                            QString(), QString()});
    TLabelListSet* build = Labelset->LabelListSet;
    // Finds the user template list behind a label list by way of its first brick and that brick's
    // container. The answer is null for an empty list or a brick without a container, and null
    // never counts as a match below.
    auto userListOf = [this](TLabelList* list) -> TUserTemplateList* {
        if (!list || list->FBrickList.empty())
            return nullptr;
        TBrick* container = TemplateSet->ContainerOf(list->FBrickList.front());
        return container ? TemplateSet->GetUserTemplateListContaining(container) : nullptr;
    };
    // Lists are only marked in this pass. Moving them at once would change the count and the
    // indexes the loop is using.
    std::vector<TLabelList*> marked;
    for (int i = 1; i < build->Count(); ++i) {
        // A list is marked when it shares its user template list with the one before it. For lists
        // on A, A, B, B the second and fourth are marked, and the build keeps one list each for A
        // and B.
        TUserTemplateList* here = userListOf(build->GetList(i));
        if (here && here == userListOf(build->GetList(i - 1)))
            marked.push_back(build->GetList(i));
    }
    const int original = build->FPosition;
    for (TLabelList* list : marked) {
        // Each marked list gets a new build of its own, which is then the current LabelListSet and
        // so the right parent. The position was saved above because this changes it.
        Labelset->MakeNewLLS(QString());
        list->setParent(Labelset->LabelListSet);
    }
    // The job opens on the build it was saved with.
    if (!marked.empty())
        Labelset->MakeCurrentLLS(original);
}

// ---------------------------------------------------------------- counter file

bool TJobSet::SaveCounterTofile(const QString& AFullFileName)
{
    // The counter is chosen by the file's name: "Serial.x" saves the counter "Serial". Only the
    // last ending is cut, so "a.b.x" means "a.b".
    const QString name = baseNameOnly(AFullFileName);
    const TCounter* source = CounterSet->GetCounterByUserName(name);
    if (!source) {
        LogError(45, QStringLiteral("No counter named ") + name + QStringLiteral(" to save"));
        return false;
    }
    // The file holds a whole counter set record, so the one counter is copied into a set made for
    // the purpose. The job's own set is not changed.
    TCounterSet temporary(nullptr);
    TCounter* copy = temporary.MakeNewCounter(name);
    copy->FUserName = name;
    copyCounter(*source, *copy);
    try {
        TLockedStream stream;
        plat::WriteComponent(stream, temporary);
        stream.SaveToFile(AFullFileName, DataFileKey());
    } catch (const plat::Exception& e) {
        LogAndShowError(45, QStringLiteral("Stream error occured with message\r\n") + e.Message(), true);
        return false;
    }
    return true;
}

bool TJobSet::LoadCounterFromFile(const QString& AFullFileName)
{
    const QString failed = QStringLiteral("Failed"), caption = QStringLiteral("Loading job");
    const QString name = baseNameOnly(AFullFileName);
    // The file is read into a set of its own, and the job's counter is replaced only once the
    // wanted one has been found there.
    TCounterSet read(nullptr);
    try {
        TLockedStream stream;
        stream.LoadFromFile(AFullFileName, DataFileKey());
        plat::ReadComponent(stream.Content(), read);
    } catch (const plat::EFilerError& e) {
        logLoadError(e.ClassName(), e.Message());
        JobLoadHost().CounterNotLoaded({QStringLiteral("Invalid or corrupt Job file."), failed, caption});
        return false;
    } catch (const plat::EStreamError& e) {
        // The container could not be opened or is cut short.
        JobLoadHost().CounterNotLoaded({e.Message(), failed, caption});
        return false;
    }
    // The name comes from the file name here too, so a file renamed since it was saved is refused.
    const TCounter* source = read.GetCounterByUserName(name);
    if (!source) {
        // The job's counter stays: the file is not that counter's.
        logLoadError(QStringLiteral("EReadError"), QStringLiteral("The file holds no counter named ") + name);
        JobLoadHost().CounterNotLoaded({QStringLiteral("Invalid or corrupt Job file."), failed, caption});
        return false;
    }
    // The old counter is destroyed and a new one made under the same name, so pointers to the old
    // counter or its wheels end here. The source lives in the separate set and is not affected.
    CounterSet->destroyCounter(name);
    TCounter* counter = CounterSet->MakeNewCounter(name);
    counter->FUserName = name;
    copyCounter(*source, *counter);
    // The new wheels still need their tie to this job's GS1 data; the call goes over all counters
    // of the set.
    attachGS1(*CounterSet, gs1Collection(false));
    return true;
}

// ---------------------------------------------------------------- template file

bool TJobSet::LoadTemplateSet(const QString& AFullFileName)
{
    // The new set belongs to this job while it loads, next to the one in use. On success
    // ReplaceTemplateSet puts it in place; on every handled failure it is deleted below and the
    // old set stays.
    auto* fresh = new TTemplateSet(this);
    fresh->setParent(this);
    // threw keeps a failure from being reported twice: the general message below is for files that
    // exist but gave neither an exception nor a report from Load.
    bool result = false, threw = false;
    try {
        result = fresh->Load(AFullFileName);
    } catch (const plat::Exception& e) {
        JobLoadHost().TemplateNotLoaded({e.Message(), QString(), QString()});
        threw = true;
    }
    if (result && fresh->IsValid()) {
        ReplaceTemplateSet(fresh);
        JobInfo->SetJobInfo_Template_FullFileName(AFullFileName);
        return true;
    }
    // A file that reads but may not be used (overlapping templates, no
    // template mark) is refused with a word too.
    if (QFileInfo(AFullFileName).isFile() && !fresh->LoadReported() && !threw)
        JobLoadHost().TemplateNotLoaded({QStringLiteral("Invalid Template format"), QString(), QString()});
    delete fresh;
    return false;
}

bool TJobSet::SaveTemplateSet(const QString& AFullFileName)
{
    try {
        // The version and the current list set are put in place before the save, so the file is
        // written with the first list set current.
        TemplateSet->FVHS = RunningVersionHex();
        TemplateSet->MakeCurrentUTLS(0);
        TemplateSet->Save(AFullFileName);
    } catch (const plat::Exception& e) {
        JobLoadHost().TemplateNotSaved({e.Message(), QStringLiteral("Failed"), QStringLiteral("Saving template")});
        return false;
    }
    // Only the template was saved: the labels' changes still need the job.
    SetTemplateSetAltered(false);
    return true;
}
